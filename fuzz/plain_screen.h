// A graphics screen of any size in plain memory, for the fast targets: the
// display state's two drawing slots write one byte per pixel (the
// attribute) into a buffer of this process instead of the emulated
// adapter, so that painting costs only the viewer's own work. Text drawn on
// it (the message line, boxes, the status line) is also kept as characters,
// cell by cell, so a target can read what a message said.
//
// The slots clip to the screen as the adapters' routines do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"

namespace fuzz {

// The screen's size: one of a few, from the largest adapter screens down to
// a screen a fiftieth of one, on which every painting is cheap.
struct PlainScreenSize {
    int width;
    int height;
    uint8_t kind;  // the screen kind the display state names (CGA's cuts the help box)
};
PlainScreenSize plain_screen_size(unsigned choice);

// Resets the machine and every store of the programs (fuzz_reset_all) and
// installs the screen in the display state, cleared, with the built-in font.
void plain_screen_install(const PlainScreenSize& size, unsigned memory_kb,
                          const pc::FaultPlan& faults);

// 1 where the view's pixel is not black, view_width x view_height from the
// top left corner, as view_model::expected_view gives them.
std::vector<uint8_t> plain_view(int view_width, int view_height);

// The characters last drawn on a row of cells; blank where none was, or
// where the painting covered them since.
std::string plain_text_row(int row);

// Feeds keys at the waits and polls of a fast target and reads the message
// line at each wait. Keys are typed one a wait; a key marked ahead is typed
// at the wait together with the one before it, and every poll_key_after-th
// poll types one more key of the list instead of waiting for a wait. After
// the list, Esc at every wait; a program that still waits after 40 of them
// is a finding (it does not end).
struct PlainHost : pc::Host {
    std::vector<pc::Key> keys;
    std::vector<bool> ahead;
    size_t next = 0;
    long polls = 0;
    long poll_key_after = 0;  // 0: polls type nothing
    // Past this many polls every poll types a key when none is waiting,
    // which bounds how long building and painting may go on (-1: never).
    long poll_budget = -1;
    int escs = 0;
    int waits = 0;
    // The message line's text at each wait where it held any.
    std::vector<std::string> messages;
    // Called at each wait before the key is typed.
    void (*on_wait)(void* context) = nullptr;
    void* context = nullptr;

    void wait_for_key() override;
    void poll() override;
    void console(char) override {}
};

}  // namespace fuzz
