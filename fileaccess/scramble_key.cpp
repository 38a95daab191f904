// The scramble key setting: NXVIEW_SCRAMBLE_KEY or the built-in key.
#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fileaccess/scramble.h"
#include "fileaccess/scramble_state.h"

namespace {

constexpr char variable_name[] = "NXVIEW_SCRAMBLE_KEY";
constexpr char built_in_key[scramble_key_size + 1] = "Tq4#vR8m";

struct KeySetting {
    uint8_t key[scramble_key_size];
    bool loaded;
};

KeySetting key_setting{};

// Exactly 8 printable ASCII characters. Anything else is not cut or padded
// into a key, since that would quietly give a key the user did not mean.
bool acceptable_key(const char* text) {
    if (std::strlen(text) != scramble_key_size) {
        return false;
    }
    for (size_t i = 0; i < scramble_key_size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

}  // namespace

const uint8_t* scramble_key() {
    if (!key_setting.loaded) {
        const char* text = std::getenv(variable_name);
        const char* chosen = built_in_key;
        if (text != nullptr) {
            if (acceptable_key(text)) {
                chosen = text;
            } else {
                // Every program that reads or writes scrambled files comes
                // here (nxview, scrcap, dcxmake, ...): the warning names the
                // one that is running.
                std::fprintf(stderr,
                             "%s: NXVIEW_SCRAMBLE_KEY must be exactly 8 printable characters; "
                             "using the built-in key\n",
                             program_invocation_short_name);
            }
        }
        std::memcpy(key_setting.key, chosen, scramble_key_size);
        key_setting.loaded = true;
    }
    return key_setting.key;
}

void scramble_key_forget() { key_setting.loaded = false; }
