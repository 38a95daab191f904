// What the terminal named by TERM can do, from its compiled terminfo entry:
// whether it can move its cursor to a cell (without that the screen cannot
// be drawn in it) and how many colours it has. The entry is read from the
// directories terminal programs search, in their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct TerminalAbilities {
    bool moves_cursor = false;  // it has cursor addressing (cup)
    int colours = 0;            // max_colors; 0 when the entry names none
};

// Reads a compiled terminfo entry (the legacy format or the one with 32-bit
// numbers). False when the bytes are no such entry or are cut short.
bool terminfo_parse(const uint8_t* data, size_t size, TerminalAbilities* out);

// Where entries are looked for: $TERMINFO, ~/.terminfo, the directories of
// $TERMINFO_DIRS (an empty one stands for the system's), then /etc/terminfo,
// /lib/terminfo and /usr/share/terminfo.
std::vector<std::string> terminfo_directories();

// Finds the entry of term in dirs (as d/x/term or d/78/term for a term that
// begins with x) and reads it. False when there is none that reads; a name
// that could leave the directories (a '/', a leading '.') names none.
bool terminfo_read(const char* term, const std::vector<std::string>& dirs, TerminalAbilities* out);

// The abilities of the terminal TERM names, when it can show the screen;
// otherwise false with the reason in *why: no TERM, no entry for it, or no
// way to move the cursor.
bool terminal_abilities(const char* term, TerminalAbilities* out, std::string* why);

}  // namespace pc
