#include "hosts/terminal_answers.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint8_t bel = 0x07;
constexpr unsigned most_numbers = 8;
constexpr unsigned number_limit = 1000000;

// A control string after its introducer: up to ST (ESC \) or, for an
// operating system command, BEL. The length with its terminator, 0 while it
// is not ended, or -1 when an Esc inside shows it was none.
long string_end(const uint8_t* b, size_t n, size_t from) {
    for (size_t i = from; i < n; ++i) {
        if (b[i] == bel) return long(i + 1);
        if (b[i] != esc) continue;
        if (i + 1 == n) return 0;
        return b[i + 1] == '\\' ? long(i + 2) : -1;
    }
    return 0;
}

bool starts_with(const uint8_t* b, size_t n, const char* text) {
    size_t length = std::strlen(text);
    return n >= length && std::memcmp(b, text, length) == 0;
}

// kitty's answer: ESC _ G keys ; message ESC \ , where the message is OK or
// an error. Only the answer to the host's own query (i=31) counts.
void kitty_answer(const uint8_t* b, size_t length, TerminalAnswers* a) {
    const uint8_t* end = b + length - 2;
    const uint8_t* semicolon = static_cast<const uint8_t*>(std::memchr(b, ';', size_t(end - b)));
    if (semicolon == nullptr) return;
    bool ours = false;
    for (const uint8_t* k = b + 3; k + 4 <= semicolon; ++k)
        if ((k == b + 3 || k[-1] == ',') && std::memcmp(k, "i=31", 4) == 0 &&
            (k + 4 == semicolon || k[4] == ','))
            ours = true;
    if (!ours) return;
    if (end - semicolon - 1 == 2 && semicolon[1] == 'O' && semicolon[2] == 'K')
        a->kitty = true;
    else
        a->kitty_refused = true;
}

// ESC [ then an optional '?', numbers and ';', intermediate bytes, then the
// final byte. Answers to questions the host did not ask, but in the private
// form (with '?') no key has, are taken and dropped.
AnswerScan csi_answer(const uint8_t* b, size_t n, TerminalAnswers* a, size_t* used) {
    size_t i = 2;
    bool question = i < n && b[i] == '?';
    if (question) ++i;
    unsigned numbers[most_numbers] = {};
    unsigned count = 1;
    bool other = false;  // parameter or intermediate bytes no answer here has
    for (; i < n && b[i] >= 0x20 && b[i] <= 0x3F; ++i) {
        uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            unsigned& v = numbers[count - 1];
            v = std::min(v * 10 + unsigned(c - '0'), number_limit);
        } else if (c == ';') {
            if (count < most_numbers) ++count;
        } else {
            other = true;
        }
    }
    if (i == n) {
        // The 14 t answer begins as a key's sequence may (ESC [ 4 ~ is End).
        bool may_be = question || (n > 2 && b[2] == '4');
        return may_be ? AnswerScan::incomplete : AnswerScan::none;
    }
    uint8_t final_byte = b[i];
    if (!question) {
        if (other || final_byte != 't' || count != 3 || numbers[0] != 4) return AnswerScan::none;
        a->area_height = numbers[1];
        a->area_width = numbers[2];
    } else if (!other && final_byte == 'c') {
        ++a->attributes_seen;
        for (unsigned k = 0; k < count; ++k)
            if (numbers[k] == 4) a->sixel = true;
    } else if (!other && final_byte == 'S') {
        // XTSMGRAPHICS: item ; status ; values, status 0 for success.
        if (count >= 3 && numbers[1] == 0 && numbers[0] == 1) a->registers = numbers[2];
        if (count >= 4 && numbers[1] == 0 && numbers[0] == 2) {
            a->largest_width = numbers[2];
            a->largest_height = numbers[3];
        }
    }
    *used = i + 1;
    return AnswerScan::answer;
}

}  // namespace

const char* term_graphics_name(TermGraphics graphics) {
    switch (graphics) {
    case TermGraphics::kitty: return "kitty";
    case TermGraphics::sixel: return "sixel";
    case TermGraphics::blocks: break;
    }
    return "blocks";
}

AnswerScan scan_terminal_answer(const uint8_t* b, size_t n, TerminalAnswers* a, size_t* used) {
    *used = 0;
    if (n == 0 || b[0] != esc) return AnswerScan::none;
    if (n == 1) return AnswerScan::incomplete;
    if (b[1] == '[') return csi_answer(b, n, a, used);
    if (b[1] != 'P' && b[1] != ']' && b[1] != '_') return AnswerScan::none;
    long end = string_end(b, n, 2);
    if (end < 0) return AnswerScan::none;
    if (end == 0) return AnswerScan::incomplete;
    if (starts_with(b, n, "\x1b_G") && end >= 5 && b[end - 1] == '\\')
        kitty_answer(b, size_t(end), a);
    *used = size_t(end);
    return AnswerScan::answer;
}

GraphicsQuestions graphics_questions_for(const TerminalEnvironment& e) {
    GraphicsQuestions q;
    const char* term = e.term != nullptr ? e.term : "";
    if (std::strcmp(term, "linux") == 0 || std::strcmp(term, "dumb") == 0) return q;
    bool multiplexer = (e.tmux != nullptr && e.tmux[0] != 0) ||
                       (e.sty != nullptr && e.sty[0] != 0) ||
                       std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0;
    q.kitty = !multiplexer;
    q.attributes = true;
    q.area = !e.pixel_size_known;
    return q;
}

void put_graphics_questions(TermOutput& out, const GraphicsQuestions& q) {
    // A 1 x 1 RGB picture, checked and not kept (a=q).
    if (q.kitty) out.put("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\");
    if (q.area) out.put("\x1b[14t");
    if (q.attributes) out.put("\x1b[c");
}

void put_sixel_questions(TermOutput& out) {
    out.put("\x1b[?1;1;0S\x1b[?2;1;0S\x1b[c");
}

TermGraphics graphics_from_answers(const TerminalAnswers& a) {
    if (a.kitty) return TermGraphics::kitty;
    if (a.sixel) return TermGraphics::sixel;
    return TermGraphics::blocks;
}

}  // namespace pc
