// Screenshots (--screenshot=FILE): the screen written to a file each time the
// program waits for a key. The file's extension picks the form.
#pragma once

#include <string>

#include "hosts/shot_pattern.h"
#include "pc/machine.h"

namespace pc {

enum class ShotForm { png, txt, ans };

// The form for a file name by its extension (.png, .txt, .ans, any case);
// false for any other.
bool shot_form_from_path(const std::string& path, ShotForm* form);

// Writes the screen as it is now. A graphics screen cannot be written as
// text: that is an error, and no file is written.
bool write_screenshot(const std::string& path, ShotForm form, std::string* error);

// Writes an RGB frame as an 8-bit RGB PNG.
bool write_png(const std::string& path, const Frame& frame, std::string* error);

}  // namespace pc
