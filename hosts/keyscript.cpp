#include "hosts/keyscript.h"

#include <cstdint>
#include <cstring>
#include <strings.h>

namespace pc {

namespace {

constexpr uint8_t flag_shift = 0x02;   // scripted Shift is the left Shift key
constexpr uint8_t flag_ctrl = 0x04;
constexpr uint8_t flag_alt = 0x08;

// What the BIOS receives for a key: character in the low byte, scan code in
// the high byte. 0 stands for a combination the keyboard does not give.
constexpr uint16_t kc(uint8_t ch, uint8_t scan) { return uint16_t(ch | (scan << 8)); }

struct NamedKey {
    const char* name;
    uint16_t plain, shift, ctrl, alt;
};

// The keys with names, with the codes an enhanced keyboard gives the BIOS
// alone and with Shift, Ctrl or Alt held (Alt wins over Ctrl, Ctrl over Shift,
// as in the BIOS).
constexpr NamedKey named_keys[] = {
    {"Esc", kc(27, 0x01), kc(27, 0x01), kc(27, 0x01), kc(0, 0x01)},
    {"Return", kc(13, 0x1C), kc(13, 0x1C), kc(10, 0x1C), kc(0, 0x1C)},
    {"Space", kc(32, 0x39), kc(32, 0x39), kc(32, 0x39), kc(32, 0x39)},
    {"Tab", kc(9, 0x0F), kc(0, 0x0F), kc(0, 0x94), kc(0, 0xA5)},
    {"Backspace", kc(8, 0x0E), kc(8, 0x0E), kc(127, 0x0E), kc(0, 0x0E)},
    {"Up", kc(0, 0x48), kc(0, 0x48), kc(0, 0x8D), kc(0, 0x98)},
    {"Down", kc(0, 0x50), kc(0, 0x50), kc(0, 0x91), kc(0, 0xA0)},
    {"Left", kc(0, 0x4B), kc(0, 0x4B), kc(0, 0x73), kc(0, 0x9B)},
    {"Right", kc(0, 0x4D), kc(0, 0x4D), kc(0, 0x74), kc(0, 0x9D)},
    {"Home", kc(0, 0x47), kc(0, 0x47), kc(0, 0x77), kc(0, 0x97)},
    {"End", kc(0, 0x4F), kc(0, 0x4F), kc(0, 0x75), kc(0, 0x9F)},
    {"PgUp", kc(0, 0x49), kc(0, 0x49), kc(0, 0x84), kc(0, 0x99)},
    {"PgDn", kc(0, 0x51), kc(0, 0x51), kc(0, 0x76), kc(0, 0xA1)},
    {"Ins", kc(0, 0x52), kc(0, 0x52), kc(0, 0x92), kc(0, 0xA2)},
    {"Del", kc(0, 0x53), kc(0, 0x53), kc(0, 0x93), kc(0, 0xA3)},
    // A comma separates tokens, so the comma key has a name of its own.
    {"Comma", kc(',', 0x33), kc('<', 0x33), 0, kc(0, 0x33)},
};

// The main keyboard (US layout) row by row: each character without and with
// Shift, and the scan code of the first key of the run.
struct KeyRun {
    const char* plain;
    const char* shifted;
    uint8_t first_scan;
};

constexpr KeyRun key_runs[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\", "|", 0x2B},
    {"zxcvbnm,./", "ZXCVBNM<>?", 0x2C},
};

struct CharKey {
    uint8_t scan = 0;
    bool shifted = false;   // the character needs Shift on this key
    char plain = 0;         // the key's character without Shift
    char with_shift = 0;    // and with Shift
};

bool find_char_key(char c, CharKey* out) {
    // '*' and '+' come from the keypad, which gives them without Shift.
    if (c == '*' || c == '+') {
        *out = {uint8_t(c == '*' ? 0x37 : 0x4E), false, c, c};
        return true;
    }
    for (const KeyRun& run : key_runs) {
        for (unsigned i = 0; run.plain[i] != 0; ++i) {
            if (run.plain[i] == c || run.shifted[i] == c) {
                *out = {uint8_t(run.first_scan + i), run.shifted[i] == c, run.plain[i],
                        run.shifted[i]};
                return true;
            }
        }
    }
    return false;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Ctrl with a character key: letters give 1..26; a few punctuation keys give
// the remaining control characters; the rest give nothing.
uint16_t ctrl_code(const CharKey& k) {
    if (is_letter(k.plain)) return kc(uint8_t(k.plain & 0x1F), k.scan);
    switch (k.plain) {
    case '[': return kc(0x1B, k.scan);
    case '\\': return kc(0x1C, k.scan);
    case ']': return kc(0x1D, k.scan);
    case '6': return kc(0x1E, k.scan);
    case '-': return kc(0x1F, k.scan);
    case '2': return kc(0, k.scan);
    default: return 0;
    }
}

// Alt with a character key gives no character; the digit row has scan codes
// of its own (0x78 for 1 to 0x83 for =).
uint16_t alt_code(const CharKey& k) {
    if (k.scan >= 0x02 && k.scan <= 0x0D) return kc(0, uint8_t(k.scan - 0x02 + 0x78));
    return kc(0, k.scan);
}

bool char_key(char c, uint8_t mods, Key* key) {
    CharKey k;
    if (!find_char_key(c, &k)) return false;
    uint16_t code;
    uint8_t flags = mods;
    if (mods & flag_alt) {
        code = alt_code(k);
    } else if (mods & flag_ctrl) {
        code = ctrl_code(k);
    } else if (mods & flag_shift) {
        code = kc(uint8_t(k.with_shift), k.scan);
    } else {
        code = kc(uint8_t(c), k.scan);
        // A character typed with Shift held carries the Shift flag.
        if (k.shifted) flags |= flag_shift;
    }
    if (code == 0) return false;
    key->ch = uint8_t(code & 0xFF);
    key->scan = uint8_t(code >> 8);
    key->shift = flags;
    return true;
}

bool same_name(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

bool named_code(const std::string& name, uint8_t mods, uint16_t* code) {
    const NamedKey* found = nullptr;
    NamedKey function_key{};
    for (const NamedKey& n : named_keys) {
        if (same_name(name, n.name)) found = &n;
    }
    for (unsigned i = 0; i < 10 && found == nullptr; ++i) {
        // Appended, as g++ 12 at -O3 wrongly warns of an overlap in "F" + string.
        std::string f = "F";
        f += std::to_string(i + 1);
        if (same_name(name, f.c_str())) {
            function_key = {"", kc(0, uint8_t(0x3B + i)), kc(0, uint8_t(0x54 + i)),
                            kc(0, uint8_t(0x5E + i)), kc(0, uint8_t(0x68 + i))};
            found = &function_key;
        }
    }
    if (found == nullptr) return false;
    if (mods & flag_alt) *code = found->alt;
    else if (mods & flag_ctrl) *code = found->ctrl;
    else if (mods & flag_shift) *code = found->shift;
    else *code = found->plain;
    return *code != 0;
}

// Takes one leading "Shift+", "Ctrl+" or "Alt+" off name; false when there is
// none (a lone "+" after a prefix is the plus key, not another prefix).
bool take_modifier(std::string* name, uint8_t* mods) {
    static const struct {
        const char* prefix;
        uint8_t flag;
    } prefixes[] = {{"Shift+", flag_shift}, {"Ctrl+", flag_ctrl}, {"Alt+", flag_alt}};
    for (const auto& p : prefixes) {
        size_t n = std::strlen(p.prefix);
        if (name->size() > n && strncasecmp(name->c_str(), p.prefix, n) == 0) {
            *mods |= p.flag;
            name->erase(0, n);
            return true;
        }
    }
    return false;
}

bool parse_token(std::string token, KeyScript* script, std::string* error) {
    const std::string original = token;
    ScriptKey sk;
    if (token.size() > 1 && token[0] == '!') {
        sk.ahead = true;
        token.erase(0, 1);
    }
    unsigned count = 1;
    size_t star = token.rfind('*');
    if (star != std::string::npos && star > 0 && star + 1 < token.size() &&
        token.find_first_not_of("0123456789", star + 1) == std::string::npos) {
        std::string digits = token.substr(star + 1);
        unsigned long n = digits.size() > 6 ? key_repeat_limit + 1 : std::stoul(digits);
        if (n < 1 || n > key_repeat_limit) {
            *error = "bad key \"" + original + "\": the repeat count must be 1 to " +
                     std::to_string(key_repeat_limit);
            return false;
        }
        count = unsigned(n);
        token.erase(star);
    }
    if (!key_from_name(token, &sk.key)) {
        *error = "bad key \"" + original + "\": not a key name or printable character";
        return false;
    }
    if (script->size() + count > key_script_limit) {
        *error = "the key script is longer than " + std::to_string(key_script_limit) + " keys";
        return false;
    }
    script->insert(script->end(), count, sk);
    return true;
}

}  // namespace

bool key_from_name(const std::string& text, Key* key) {
    std::string name = text;
    uint8_t mods = 0;
    while (take_modifier(&name, &mods)) {
    }
    if (name.size() == 1) {
        char c = name[0];
        if (c < 0x21 || c > 0x7E) return false;
        return char_key(c, mods, key);
    }
    uint16_t code;
    if (!named_code(name, mods, &code)) return false;
    key->ch = uint8_t(code & 0xFF);
    key->scan = uint8_t(code >> 8);
    key->shift = mods;
    return true;
}

bool parse_key_script(const std::string& text, KeyScript* script, std::string* error) {
    script->clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of(", \t\r\n", i);
        if (end == std::string::npos) end = text.size();
        if (end > i && !parse_token(text.substr(i, end - i), script, error)) return false;
        i = end + 1;
    }
    return true;
}

}  // namespace pc
