// What the terminal host asks a terminal about its pictures, and the answers
// it reads back from the terminal's input, where they arrive among the keys:
// kitty's graphics query, the primary device attributes (4 among them:
// sixel), the text area in pixels (CSI 14 t) and, for sixel, the colour
// registers and the largest picture (XTSMGRAPHICS). The device attributes
// are asked last: every terminal answers them, and in order, so once they
// are answered every other answer there is to come has come.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/terminal_output.h"

namespace pc {

// How graphics screens are shown: half-block cells, or pixels through one of
// the two protocols.
enum class TermGraphics : uint8_t { blocks, kitty, sixel };

const char* term_graphics_name(TermGraphics graphics);

struct TerminalAnswers {
    bool kitty = false;            // kitty's graphics query answered OK
    bool kitty_refused = false;    // answered, with an error
    unsigned attributes_seen = 0;  // primary device attributes answers so far
    bool sixel = false;            // attribute 4 among them
    unsigned area_width = 0;       // the text area in pixels, 0 when not told
    unsigned area_height = 0;
    unsigned registers = 0;      // sixel colour registers, 0 when not told
    unsigned largest_width = 0;  // the largest sixel picture, 0 when not told
    unsigned largest_height = 0;
};

enum class AnswerScan {
    none,        // the bytes do not begin with an answer (they may be a key)
    incomplete,  // they begin one that may still go on
    answer,      // *used bytes are an answer, recorded in *answers
};

// Looks for an answer at the start of bytes[0..count). Besides the answers
// above, any control string (ESC P, ESC ], ESC _ up to ST or BEL) is taken as
// an answer that says nothing: no key sends one.
AnswerScan scan_terminal_answer(const uint8_t* bytes, size_t count, TerminalAnswers* answers,
                                size_t* used);

// Which questions to put. The environment only chooses them: the Linux
// console shows no pictures and is asked nothing; tmux and screen pass no
// kitty pictures on, so there only the attributes are asked (tmux answers
// them itself, with 4 when it shows sixel).
struct GraphicsQuestions {
    bool kitty = false;
    bool attributes = false;
    bool area = false;  // the window system gave no pixel size
};

struct TerminalEnvironment {
    const char* term = nullptr;
    const char* tmux = nullptr;  // TMUX
    const char* sty = nullptr;   // STY, set inside screen
    bool pixel_size_known = false;
};

GraphicsQuestions graphics_questions_for(const TerminalEnvironment& environment);

// The questions as the terminal is sent them, the device attributes last.
void put_graphics_questions(TermOutput& out, const GraphicsQuestions& questions);
// For sixel: the colour registers and the largest picture, then the
// attributes again, so that their second answer closes these.
void put_sixel_questions(TermOutput& out);

// The pictures the answers offer: kitty's before sixel, else half-blocks.
TermGraphics graphics_from_answers(const TerminalAnswers& answers);

}  // namespace pc
