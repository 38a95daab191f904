// DOS memory blocks, far copies over the emulated address space, and the
// small memory helpers.
#include "pc/machine.h"
#include "screen/platform.h"

// DOS answers a request for 0xFFFF paragraphs with the size of the largest
// free block; that block is then taken whole.
int alloc_largest(uint16_t* segment, uint16_t* paragraphs) {
    *segment = 0;
    *paragraphs = 0;
    uint16_t block = 0;
    if (pc::dos_alloc(0xFFFF, &block)) {
        *segment = block;
        *paragraphs = 0xFFFF;
        return 1;
    }
    const uint16_t largest = pc::dos_largest_free();
    // A block of no paragraphs would hold nothing: report no memory.
    if (largest == 0 || !pc::dos_alloc(largest, &block)) {
        return 0;
    }
    *segment = block;
    *paragraphs = largest;
    return 1;
}

int free_block(uint16_t segment) { return pc::dos_free(segment); }

// The far side is a normalised address: the copy carries on across the end
// of the segment into the next paragraphs, wrapping only at the top of the
// 1 MB space.
void far_to_near(uint16_t src_segment, uint16_t src_offset, void* dst, unsigned count) {
    pc::mem_read_block(pc::linear(src_segment, src_offset), static_cast<uint8_t*>(dst), count);
}

void near_to_far(uint16_t dst_segment, uint16_t dst_offset, const void* src, unsigned count) {
    pc::mem_write_block(pc::linear(dst_segment, dst_offset), static_cast<const uint8_t*>(src),
                        count);
}

int mem_equal(const void* a, const void* b, unsigned count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (unsigned i = 0; i < count; ++i) {
        if (x[i] != y[i]) {
            return 1;
        }
    }
    return 0;
}

// Forward, one byte at a time: an overlapping copy to a higher address
// repeats the leading bytes, which callers may rely on.
void mem_copy(void* dst, const void* src, unsigned count) {
    uint8_t* out = static_cast<uint8_t*>(dst);
    const uint8_t* in = static_cast<const uint8_t*>(src);
    for (unsigned i = 0; i < count; ++i) {
        out[i] = in[i];
    }
}
