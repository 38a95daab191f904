// EGA/VGA derived state: what the register writes work out for the memory
// path (vga.h), all at once after a reset or a mode set.
//
// SEQ 2 map mask:        . . . . p p p p   planes written
// SEQ 4 memory mode:     . . . . c o . .   c = chain 4, o = odd/even off
// GC 0 set/reset:        . . . . p p p p
// GC 1 enable set/reset: . . . . p p p p
// GC 2 colour compare:   . . . . p p p p
// GC 3 data rotate:      . . . f f r r r   f = 0 replace, 1 AND, 2 OR, 3 XOR
// GC 4 read map select:  . . . . . . m m
// GC 5 mode:             . . . . r . w w   w = write mode 0..3, r = read mode
// GC 6 miscellaneous:    . . . . m m o g   m = memory map, g = graphics
// GC 7 colour don't care:. . . . p p p p
// GC 8 bit mask:         b b b b b b b b
#include "pc/machine_state.h"
#include "pc/vga.h"

namespace pc {

void vga_derive() {
    for (uint8_t i = 0; i < 5; ++i) vga_derive_seq(i);
    for (uint8_t i = 0; i < 9; ++i) vga_derive_gc(i);
}

}  // namespace pc
