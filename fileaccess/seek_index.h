// The seek index of a scrambled file in slot 0: 201 restart points, each an
// absolute file position with the reading state of the scrambler there.
// Entry 0 is the window start; entries 1 to 200 cover successive stretches of
// extent / 199 bytes each, and each keeps the newest position recorded in its
// stretch. index_restart gives the nearest recorded point at or before a
// target, with its reading state. The slot records a point at each refill of
// a scrambled file; its own seeks need no restart point, since the reading
// state at any position follows from the position and the stored byte before
// it.
#pragma once

#include <cstdint>

enum : int { index_entries = 201 };

struct IndexEntry {
    int32_t position;   // absolute file position
    uint8_t counter;    // reading state at that position
    uint8_t chain;
};

struct SeekIndex {
    IndexEntry entry[index_entries];
};

// Sets every entry to the slot's window start and the current reading state.
void index_reset(int slot);

// The entry for an absolute position: 0 to 200 for every position and
// extent. The window start, positions before it and every position of a slot
// with an extent of 0 or less map to entry 0; positions beyond the last
// stretch (near or past the end) map to entry 200.
int index_entry_for(int32_t position, int slot);

// Stores the position and the current reading state in the position's entry.
// Entry 0 always stays the window start with the state (0, 0): a position
// other than the window start that maps to it is not recorded, so a restart
// never lands after its target.
void index_record(int32_t position, int slot);

// The restart point for a target: the position of the nearest recorded
// entry at or before the target (the window start when there is none); the
// reading state stored with it is restored.
int32_t index_restart(int32_t target, int slot);
