// Key scripts (--keys=LIST): the keys a run types, in order. A token is a key
// name or one printable character, with optional Shift+, Ctrl+ and Alt+
// prefixes, a *N suffix that repeats it and a ! prefix that types it ahead.
#pragma once

#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {

struct ScriptKey {
    Key key;
    bool ahead = false;   // typed ahead: queued with the key before it
};

using KeyScript = std::vector<ScriptKey>;

// The longest repeat a *N suffix may ask for; a larger one is refused so a
// mistyped count cannot make the script take all memory.
constexpr unsigned key_repeat_limit = 10000;
// The most keys a whole script may hold, for the same reason.
constexpr size_t key_script_limit = 1000000;

// Parses a whole script. On a bad token, returns false and says which token
// and why in *error.
bool parse_key_script(const std::string& text, KeyScript* script, std::string* error);

// One token without the ! prefix or *N suffix: "Shift+Down", "a", "F10".
bool key_from_name(const std::string& name, Key* key);

}  // namespace pc
