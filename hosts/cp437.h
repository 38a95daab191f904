// Code page 437, the character set of the PC's text screens, shown as Unicode
// (screenshots, the text left on screen at the end, the terminal host).
#pragma once

#include <cstdint>
#include <string>

namespace pc {

char16_t cp437_to_unicode(uint8_t ch);
void append_utf8(std::string* out, char32_t c);
void append_cp437(std::string* out, uint8_t ch);   // the character as UTF-8

}  // namespace pc
