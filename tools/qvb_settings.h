// The format program's settings records: the 272-byte records of
// "piktshot.&" in the program directory, of which the viewer copies one to
// "piktshot.b&w" in the intermediate directory. The viewer never looks into
// them. Numbers are little-endian.
//
//   offset 0    8 bytes   "qvbset01", the record's tag
//   offset 8    byte      dithering: 0 Floyd-Steinberg, 1 Atkinson, 2 none (a plain threshold)
//   offset 9    byte      1: rows are dithered in alternate directions (serpentine)
//   offset 10   word      contrast, percent (0 to 1000, 100 leaves it), applied with -t
//   offset 12   word      threshold between ink and paper (1 to 254, 128 the middle)
//   offset 14   word      brightness, percent of full scale (-100 to 100), added to -b
//   offset 16   32 bytes  name of the record, zero-terminated
//   offset 48   224 bytes reserved, zero
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : int { qvb_record_size = 272, qvb_record_name_size = 32 };

enum QvbDither : uint8_t { dither_floyd_steinberg = 0, dither_atkinson = 1, dither_none = 2 };

struct QvbSettings {
    QvbDither dither = dither_floyd_steinberg;
    bool serpentine = true;
    int contrast = 100;
    int threshold = 128;
    int brightness = 0;
    std::string name = "standard";
};

// The record's 272 bytes.
std::vector<uint8_t> encode_settings_record(const QvbSettings& settings);

// Reads one record. false with a message when the bytes are not 272 or do
// not hold a record of this format with its fields in range.
bool decode_settings_record(const std::vector<uint8_t>& bytes, QvbSettings* settings,
                            std::string* error);

// The records "piktshot.&" is installed with: 0 "standard" (Floyd-Steinberg,
// serpentine), 1 "fine lines" (Atkinson, more contrast), 2 "threshold".
std::vector<uint8_t> default_settings_file();
