// The speaker: timer channel 2 gives the frequency, port 0x61 opens the
// gate and connects the speaker. A tone is reported when the speaker is
// switched off again, with the time the program spent in its delay loop.
//
// 0x43 control: c c a a m m m b   c = counter (2 for the speaker), a = access (3 = low then high byte)
// 0x61:         . . . r . . s g   g = timer 2 gate, s = speaker data, r = refresh toggle (read only)
#include "pc/host.h"
#include "pc/machine_state.h"

namespace pc {

static constexpr unsigned timer_clock = 1193182;

// One delay unit of the program's busy loop, as long as it ran on the
// 4.77 MHz machine it was written for.
static constexpr unsigned delay_unit_ms = 10;

void speaker_reset() {
    Speaker& s = machine().speaker;
    s.control = 0;
    s.divisor = 0;
    s.high_byte_next = false;
    s.port61 = 0;
    s.sounding = false;
    s.elapsed_ms = 0;
}

static void write_counter(Speaker& s, uint8_t value) {
    switch ((s.control >> 4) & 3) {
    case 1: s.divisor = uint16_t((s.divisor & 0xFF00) | value); break;
    case 2: s.divisor = uint16_t((s.divisor & 0x00FF) | (value << 8)); break;
    case 3:
        if (s.high_byte_next) {
            s.divisor = uint16_t((s.divisor & 0x00FF) | (value << 8));
        } else {
            s.divisor = uint16_t((s.divisor & 0xFF00) | value);
        }
        s.high_byte_next = !s.high_byte_next;
        break;
    default: break;
    }
}

static void tone_ended(Speaker& s) {
    unsigned divisor = s.divisor == 0 ? 0x10000 : s.divisor;
    unsigned hz = timer_clock / divisor;
    trace("tone %u Hz %u ms", hz, s.elapsed_ms);
    host().tone(hz, s.elapsed_ms);
}

void speaker_port_out(uint16_t port, uint8_t value) {
    Speaker& s = machine().speaker;
    switch (port) {
    case 0x43:
        // Only counter 2 reaches the speaker; a latch command (access 0) changes nothing.
        if ((value >> 6) == 2 && ((value >> 4) & 3) != 0) {
            s.control = value;
            s.high_byte_next = false;
        }
        break;
    case 0x42: write_counter(s, value); break;
    case 0x61: {
        s.port61 = value & 0x0F;
        bool on = (value & 3) == 3;
        if (on && !s.sounding) {
            s.sounding = true;
            s.elapsed_ms = 0;
        } else if (!on && s.sounding) {
            s.sounding = false;
            tone_ended(s);
        }
        break;
    }
    default: break;
    }
}

uint8_t speaker_port_in(uint16_t port) {
    Speaker& s = machine().speaker;
    if (port != 0x61) return 0xFF;
    // The refresh bit toggles so that loops timed by it end.
    s.port61 ^= 0x10;
    return s.port61;
}

void speaker_delay_units(unsigned units) {
    Speaker& s = machine().speaker;
    if (s.sounding) s.elapsed_ms += units * delay_unit_ms;
}

}  // namespace pc
