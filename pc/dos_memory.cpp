// DOS memory blocks: paragraphs handed out from one free region of
// conventional memory, whose size the configuration sets. Blocks are kept in
// a fixed table sorted by segment; a request takes the first gap that fits.
#include "pc/machine_state.h"

namespace pc {

// The region starts above what DOS and the program itself occupy.
static constexpr uint16_t arena_first_segment = 0x1000;
static constexpr uint32_t arena_last_paragraph = 0xA000;   // conventional memory ends here

enum : int { dos_error_bad_block = 9 };

void dos_memory_reset() {
    Machine& m = machine();
    DosMemory& d = m.dos_memory;
    uint32_t paragraphs = uint32_t(m.config.memory_kb) * 64;
    uint32_t room = arena_last_paragraph - arena_first_segment;
    d.arena_start = arena_first_segment;
    d.arena_paragraphs = paragraphs > room ? room : paragraphs;
    d.blocks = 0;
    for (DosBlock& b : d.block) b = DosBlock{};
}

// The gap before block i (i == blocks: the gap after the last block).
static uint32_t gap_start(const DosMemory& d, unsigned i) {
    if (i == 0) return d.arena_start;
    return uint32_t(d.block[i - 1].segment) + d.block[i - 1].paragraphs;
}

static uint32_t gap_end(const DosMemory& d, unsigned i) {
    return i < d.blocks ? d.block[i].segment : d.arena_start + d.arena_paragraphs;
}

uint16_t dos_largest_free() {
    const DosMemory& d = machine().dos_memory;
    uint32_t largest = 0;
    for (unsigned i = 0; i <= d.blocks; ++i) {
        uint32_t size = gap_end(d, i) - gap_start(d, i);
        if (size > largest) largest = size;
    }
    return uint16_t(largest > 0xFFFF ? 0xFFFF : largest);
}

// A request for no paragraphs gets no block: there is nothing to give, and
// a block of no size could not be told from its neighbour when freed.
bool dos_alloc(uint16_t paragraphs, uint16_t* segment) {
    DosMemory& d = machine().dos_memory;
    if (paragraphs == 0 || d.blocks == dos_block_count) return false;
    for (unsigned i = 0; i <= d.blocks; ++i) {
        uint32_t start = gap_start(d, i);
        if (gap_end(d, i) - start < paragraphs) continue;
        for (unsigned j = d.blocks; j > i; --j) d.block[j] = d.block[j - 1];
        d.block[i] = DosBlock{uint16_t(start), paragraphs};
        ++d.blocks;
        *segment = uint16_t(start);
        return true;
    }
    return false;
}

int dos_free(uint16_t segment) {
    DosMemory& d = machine().dos_memory;
    for (unsigned i = 0; i < d.blocks; ++i) {
        if (d.block[i].segment != segment) continue;
        for (unsigned j = i; j + 1 < d.blocks; ++j) d.block[j] = d.block[j + 1];
        --d.blocks;
        d.block[d.blocks] = DosBlock{};
        return 0;
    }
    return dos_error_bad_block;
}

}  // namespace pc
