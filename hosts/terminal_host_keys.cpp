#include "hosts/terminal_host_keys.h"

#include <algorithm>
#include <cstring>

#include "hosts/cp437.h"
#include "hosts/keyscript.h"
#include "hosts/window_host_keys.h"

namespace pc {

namespace {

constexpr uint8_t esc = 0x1B;

// The modifier number of xterm's sequences (CSI 1 ; m X): m - 1 holds
// Shift (1), Alt (2), Ctrl (4) and Meta (8, taken as Alt).
HeldKeys held_for(unsigned modifier) {
    HeldKeys held;
    unsigned bits = modifier > 0 ? modifier - 1 : 0;
    held.left_shift = (bits & 1) != 0;
    held.alt = (bits & 2) != 0 || (bits & 8) != 0;
    held.ctrl = (bits & 4) != 0;
    return held;
}

Decoded named(const char* name, const HeldKeys& held, size_t length, Key* key, size_t* used) {
    *used = length;
    return main_key(name, held, key) ? Decoded::key : Decoded::skipped;
}

// A single byte that is a key of its own: control characters and ASCII.
bool byte_key(uint8_t b, const HeldKeys& with, Key* key) {
    HeldKeys held = with;
    const char* name = nullptr;
    char one[2] = {0, 0};
    switch (b) {
    case 13:
        name = "Return";
        break;
    case 10:
        name = "Return";
        held.ctrl = true;
        break;
    case 9:
        name = "Tab";
        break;
    case 8:
    case 127:
        name = "Backspace";
        break;
    case 27:
        name = "Esc";
        break;
    case 32:
        name = "Space";
        break;
    case 0:
        name = "2";
        held.ctrl = true;
        break;
    case 28:
        name = "\\";
        held.ctrl = true;
        break;
    case 29:
        name = "]";
        held.ctrl = true;
        break;
    case 30:
        name = "6";
        held.ctrl = true;
        break;
    case 31:
        name = "-";
        held.ctrl = true;
        break;
    default:
        if (b >= 1 && b <= 26) {
            one[0] = char('a' + b - 1);
            held.ctrl = true;
        } else if (b > 32 && b < 127) {
            one[0] = char(b);
            // Alone, the character says whether Shift was held for it.
            if (!held.alt) return key_from_name(one, key);
        } else {
            return false;
        }
        name = one;
        break;
    }
    return main_key(name, held, key);
}

// The key named by a CSI or SS3 sequence's final byte (and first number for
// the "~" form), or nullptr.
const char* final_key_name(uint8_t final_byte, unsigned number) {
    switch (final_byte) {
    case 'A':
        return "Up";
    case 'B':
        return "Down";
    case 'C':
        return "Right";
    case 'D':
        return "Left";
    case 'H':
        return "Home";
    case 'F':
        return "End";
    case 'P':
        return "F1";
    case 'Q':
        return "F2";
    case 'R':
        return "F3";
    case 'S':
        return "F4";
    case '~':
    case '$': // rxvt: Shift held
    case '^': // rxvt: Ctrl held
        switch (number) {
        case 1:
        case 7:
            return "Home";
        case 2:
            return "Ins";
        case 3:
            return "Del";
        case 4:
        case 8:
            return "End";
        case 5:
            return "PgUp";
        case 6:
            return "PgDn";
        case 11:
            return "F1";
        case 12:
            return "F2";
        case 13:
            return "F3";
        case 14:
            return "F4";
        case 15:
            return "F5";
        case 17:
            return "F6";
        case 18:
            return "F7";
        case 19:
            return "F8";
        case 20:
            return "F9";
        case 21:
            return "F10";
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

// ESC [ ...: parameters (digits and ';'), then a final byte.
Decoded decode_csi(const uint8_t* b, size_t n, bool more, Key* key, size_t* used) {
    // The Linux console's F1 to F5: ESC [ [ A .. E.
    if (n >= 3 && b[2] == '[') {
        if (n < 4) {
            *used = 3;
            return more ? Decoded::incomplete : Decoded::skipped;
        }
        static const char* const f[] = {"F1", "F2", "F3", "F4", "F5"};
        if (b[3] >= 'A' && b[3] <= 'E') return named(f[b[3] - 'A'], HeldKeys{}, 4, key, used);
        *used = 4;
        return Decoded::skipped;
    }
    unsigned numbers[2] = {0, 0};
    unsigned count = 0;
    bool digits = false;
    size_t i = 2;
    for (; i < n; ++i) {
        uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            if (count < 2 && numbers[count] < 1000)
                numbers[count] = numbers[count] * 10 + (c - '0');
            digits = true;
        } else if (c == ';') {
            ++count;
        } else if (c == '$') {
            break; // rxvt ends its shifted keys with it
        } else if (c >= 0x20 && c <= 0x3F) {
            // Other parameter and intermediate bytes: the sequence is no key here.
            digits = true;
        } else {
            break;
        }
    }
    if (i == n) {
        *used = n;
        return more ? Decoded::incomplete : Decoded::skipped;
    }
    uint8_t final_byte = b[i];
    *used = i + 1;
    HeldKeys held = held_for(count >= 1 ? numbers[1] : 1);
    if (final_byte == '$') held.left_shift = true;
    if (final_byte == '^') held.ctrl = true;
    // rxvt's Shift with the arrows: ESC [ a .. d; and Shift-Tab: ESC [ Z.
    if (!digits && final_byte >= 'a' && final_byte <= 'd') {
        static const char* const arrows[] = {"Up", "Down", "Right", "Left"};
        held.left_shift = true;
        return named(arrows[final_byte - 'a'], held, *used, key, used);
    }
    if (final_byte == 'Z') {
        held.left_shift = true;
        return named("Tab", held, *used, key, used);
    }
    const char* name = final_key_name(final_byte, numbers[0]);
    if (name == nullptr) return Decoded::skipped;
    return named(name, held, *used, key, used);
}

// ESC O X, or ESC O m X with a modifier digit: cursor keys in application
// mode, F1 to F4, and the keypad in application mode.
Decoded decode_ss3(const uint8_t* b, size_t n, bool more, Key* key, size_t* used) {
    size_t i = 2;
    unsigned modifier = 1;
    if (i < n && b[i] >= '1' && b[i] <= '9') modifier = unsigned(b[i++] - '0');
    if (i >= n) {
        *used = n;
        return more ? Decoded::incomplete : Decoded::skipped;
    }
    uint8_t c = b[i];
    *used = i + 1;
    HeldKeys held = held_for(modifier);
    if (c >= 'p' && c <= 'y') {
        char digit[2] = {char('0' + (c - 'p')), 0};
        return named(digit, held, *used, key, used);
    }
    switch (c) {
    case 'M':
        return named("Return", held, *used, key, used);
    case 'j':
        return named("*", held, *used, key, used);
    case 'k':
        return named("+", held, *used, key, used);
    case 'm':
        return named("-", held, *used, key, used);
    case 'n':
        return named(".", held, *used, key, used);
    case 'o':
        return named("/", held, *used, key, used);
    default:
        break;
    }
    const char* name = final_key_name(c, 0);
    if (name == nullptr) return Decoded::skipped;
    return named(name, held, *used, key, used);
}

// A character typed as UTF-8: the code page 437 character that shows it, if
// there is one.
Decoded decode_utf8(const uint8_t* b, size_t n, bool more, Key* key, size_t* used) {
    unsigned length = (b[0] & 0xE0) == 0xC0   ? 2
                      : (b[0] & 0xF0) == 0xE0 ? 3
                      : (b[0] & 0xF8) == 0xF0 ? 4
                                              : 0;
    if (length == 0) {
        *used = 1;
        return Decoded::skipped;
    }
    if (n < length) {
        *used = n;
        return more ? Decoded::incomplete : Decoded::skipped;
    }
    char32_t c = b[0] & (0x7F >> length);
    for (unsigned i = 1; i < length; ++i) {
        if ((b[i] & 0xC0) != 0x80) {
            *used = i;
            return Decoded::skipped;
        }
        c = (c << 6) | (b[i] & 0x3F);
    }
    *used = length;
    for (unsigned ch = 0x80; ch < 0x100; ++ch) {
        if (cp437_to_unicode(uint8_t(ch)) == c) {
            // Typed on a PC with Alt and the keypad: a character without a scan code.
            *key = Key{uint8_t(ch), 0, 0};
            return Decoded::key;
        }
    }
    return Decoded::skipped;
}

} // namespace

Decoded decode_terminal_key(const uint8_t* b, size_t n, bool more, Key* key, size_t* used) {
    *used = 0;
    if (n == 0) return Decoded::incomplete;
    if (b[0] == esc) {
        if (n == 1) {
            if (more) return Decoded::incomplete;
            return named("Esc", HeldKeys{}, 1, key, used);
        }
        if (b[1] == '[') return decode_csi(b, n, more, key, used);
        if (b[1] == 'O') return decode_ss3(b, n, more, key, used);
        // Esc before a character: that character with Alt (the terminal's Meta).
        HeldKeys alt;
        alt.alt = true;
        if (b[1] != esc && b[1] < 0x80 && byte_key(b[1], alt, key)) {
            *used = 2;
            return Decoded::key;
        }
        return named("Esc", HeldKeys{}, 1, key, used);
    }
    if (b[0] >= 0x80) return decode_utf8(b, n, more, key, used);
    *used = 1;
    return byte_key(b[0], HeldKeys{}, key) ? Decoded::key : Decoded::skipped;
}

long escape_wait_from(const char* escdelay) {
    if (escdelay == nullptr || *escdelay == 0) return escape_wait_default_ms;
    long ms = 0;
    for (const char* c = escdelay; *c != 0; ++c) {
        if (*c < '0' || *c > '9') return escape_wait_default_ms;
        ms = std::min(ms * 10 + (*c - '0'), escape_wait_longest_ms);
    }
    return std::max(ms, 1L);
}

void TerminalInput::added(size_t count, long now_ms) {
    if (count == 0) return;
    length_ += std::min(count, space_left());
    last_read_ms_ = now_ms;
}

bool TerminalInput::next_key(long now_ms, Key* key, TerminalAnswers* answers) {
    bool more_may_come = now_ms - last_read_ms_ < escape_wait_ms_;
    size_t pos = 0;
    bool found = false;
    while (pos < length_ && !found) {
        size_t used = 0;
        if (answers != nullptr) {
            AnswerScan a = scan_terminal_answer(bytes_ + pos, length_ - pos, answers, &used);
            if (a == AnswerScan::answer) {
                pos += used;
                continue;
            }
            // The rest of an answer may still come, unless it fills the buffer.
            if (a == AnswerScan::incomplete && more_may_come && !(pos == 0 && length_ == capacity))
                break;
        }
        Decoded d = decode_terminal_key(bytes_ + pos, length_ - pos, more_may_come, key, &used);
        if (d == Decoded::incomplete) {
            // A sequence longer than the buffer is no key: drop its first byte.
            if (pos == 0 && length_ == capacity) pos = 1;
            break;
        }
        found = d == Decoded::key;
        pos += std::max<size_t>(used, 1);
    }
    std::memmove(bytes_, bytes_ + pos, length_ - pos);
    length_ -= pos;
    return found;
}

void TerminalInput::take_answers(bool more_may_come, TerminalAnswers* answers) {
    size_t kept = 0, pos = 0;
    while (pos < length_) {
        size_t used = 0;
        AnswerScan a = scan_terminal_answer(bytes_ + pos, length_ - pos, answers, &used);
        if (a == AnswerScan::answer) {
            pos += used;
        } else if (a == AnswerScan::incomplete && more_may_come) {
            break; // the rest is still to come
        } else {
            bytes_[kept++] = bytes_[pos++];
        }
    }
    std::memmove(bytes_ + kept, bytes_ + pos, length_ - pos);
    length_ = kept + (length_ - pos);
}

long TerminalInput::wait_left(long now_ms) const {
    if (length_ == 0) return -1;
    return std::max(0L, escape_wait_ms_ - (now_ms - last_read_ms_));
}

} // namespace pc
