/*
 * Turns settings into fixed-size records and back, and builds the starting file by encoding three
 * built-in sets one after another. The encoder fills zeroed bytes at fixed offsets and takes field
 * values as given; the decoder checks size, tag and ranges in that order before it hands out a
 * result. Both sides share the offsets and the two word helpers, so a layout change has to be made
 * in both.
 */
#include "tools/qvb_settings.h"

#include <algorithm>
#include <cstring>

namespace {

const char record_tag[9] = "qvbset01";

void put_word(std::vector<uint8_t>& bytes, size_t at, int value) {
    bytes[at] = uint8_t(value & 0xFF);
    bytes[at + 1] = uint8_t((value >> 8) & 0xFF);
}

int get_word(const std::vector<uint8_t>& bytes, size_t at) {
    // The cast to int16_t restores the sign: brightness -100 is stored as 9C FF, read as 0xFF9C
    // and returned as -100, not 65436.
    return int16_t(uint16_t(bytes[at] | (bytes[at + 1] << 8)));
}

} // namespace

std::vector<uint8_t> encode_settings_record(const QvbSettings& s) {
    std::vector<uint8_t> bytes(qvb_record_size, 0);
    std::memcpy(bytes.data(), record_tag, 8);
    bytes[8] = s.dither;
    bytes[9] = s.serpentine ? 1 : 0;
    put_word(bytes, 10, s.contrast);
    put_word(bytes, 12, s.threshold);
    put_word(bytes, 14, s.brightness);
    // At most 31 bytes of the name are copied, so the zero fill always leaves a terminator in the
    // 32-byte field.
    const size_t n = std::min(s.name.size(), size_t(qvb_record_name_size - 1));
    std::memcpy(bytes.data() + 16, s.name.data(), n);
    return bytes;
}

bool decode_settings_record(const std::vector<uint8_t>& bytes, QvbSettings* settings,
                            std::string* error) {
    if (bytes.size() != size_t(qvb_record_size)) {
        *error = "a settings record is 272 bytes, this one " + std::to_string(bytes.size());
        return false;
    }
    if (std::memcmp(bytes.data(), record_tag, 8) != 0) {
        *error = "not a settings record of this program (no \"qvbset01\" tag)";
        return false;
    }
    // Fields are gathered in a local, so a refused record leaves *settings untouched.
    QvbSettings s;
    s.serpentine = bytes[9] != 0;
    s.contrast = get_word(bytes, 10);
    s.threshold = get_word(bytes, 12);
    s.brightness = get_word(bytes, 14);
    // The dithering byte is tested as a plain number before it is cast to QvbDither further down.
    if (bytes[8] > dither_none || s.contrast < 0 || s.contrast > 1000 || s.threshold < 1 ||
        s.threshold > 254 || s.brightness < -100 || s.brightness > 100) {
        *error = "a settings record field is out of range";
        return false;
    }
    s.dither = QvbDither(bytes[8]);
    const char* name = reinterpret_cast<const char*>(bytes.data() + 16);
    s.name.assign(name, strnlen(name, qvb_record_name_size - 1));
    *settings = s;
    return true;
}

std::vector<uint8_t> default_settings_file() {
    QvbSettings standard;
    QvbSettings fine;
    fine.dither = dither_atkinson;
    fine.serpentine = false;
    fine.contrast = 120;
    fine.name = "fine lines";
    QvbSettings threshold;
    threshold.dither = dither_none;
    threshold.name = "threshold";
    std::vector<uint8_t> file;
    for (const QvbSettings& s : {standard, fine, threshold}) {
        const std::vector<uint8_t> record = encode_settings_record(s);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}
