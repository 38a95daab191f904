// The file name of --screenshot=FILE as a pattern: "%d" stands for the
// screenshot's number, with printf's flags (-, +, blank, 0), a width and a
// precision ("%03d" gives 000, 001, ...); "%%" stands for a "%". Any other
// "%", and a second "%d", are refused, so that a name never means anything
// but the files it names.
#pragma once

#include <string>

namespace pc {

// False with a message when the pattern holds a "%" that is neither.
bool shot_pattern_check(const std::string& pattern, std::string* error);

// The file name for the screenshot with this number (the pattern itself when
// it holds no "%d", with each "%%" made one "%"). The pattern must have
// passed shot_pattern_check.
std::string shot_path(const std::string& pattern, unsigned number);

}  // namespace pc
