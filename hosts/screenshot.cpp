/*
 * Writes the emulated screen to a file as a PNG picture, plain text or text with colour escapes.
 * The form is settled beforehand from the file name; write_screenshot then reads the machine's
 * screen at the moment of the call and passes on either a frame or finished text. Failures come
 * back as false with a message naming the path, and on success the error string is left as it was.
 */
#include "hosts/screenshot.h"

#include <png.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/screen_text.h"

namespace pc {

namespace {

bool ends_with(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    // The name must be longer than the suffix: "a.PNG" matches .png, a file called just ".png"
    // does not.
    return s.size() > n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool write_text_file(const std::string& path, const std::string& text, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and the close counts too, since buffered bytes
    // may reach the disk only then.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) *error = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
}

}  // namespace

bool shot_form_from_path(const std::string& path, ShotForm* form) {
    if (ends_with(path, ".png")) *form = ShotForm::png;
    else if (ends_with(path, ".txt")) *form = ShotForm::txt;
    else if (ends_with(path, ".ans")) *form = ShotForm::ans;
    else return false;
    return true;
}

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
    // A 320 by 200 frame needs 192000 bytes; with fewer, libpng would read past the end of the
    // buffer.
    if (frame.width == 0 || frame.height == 0 ||
        frame.rgb.size() < size_t(frame.width) * frame.height * 3) {
        *error = "cannot write " + path + ": the screen has no picture";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = frame.width;
    image.height = frame.height;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, frame.rgb.data(), 0, nullptr)) {
        *error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool write_screenshot(const std::string& path, ShotForm form, std::string* error) {
    if (form == ShotForm::png) {
        Frame frame;
        render_frame(&frame);
        return write_png(path, frame, error);
    }
    if (!screen_is_text()) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "0x%02X", bios_get_mode());
        *error = "cannot write " + path + ": the screen shows graphics (mode " + mode +
                 "), which only a .png screenshot can hold";
        return false;
    }
    static uint16_t cells[25][80];
    text_cells(cells);
    std::string text = form == ShotForm::txt ? text_screen_plain(cells)
                                             : text_screen_ansi(cells, screen_is_monochrome());
    return write_text_file(path, text, error);
}

}  // namespace pc
