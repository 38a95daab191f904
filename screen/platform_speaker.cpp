// The speaker: timer channel 2 drives it while port 0x61 opens its gate.
#include "pc/machine.h"
#include "screen/platform.h"

namespace {

// Not the timer's own input clock: tones sound somewhat lower than asked,
// as users of the programs have always heard them.
constexpr uint32_t tone_clock = 1331000;

constexpr uint16_t timer_control_port = 0x43;
constexpr uint16_t timer2_port = 0x42;
constexpr uint16_t speaker_port = 0x61;
constexpr uint8_t timer2_square_wave = 0xB6;   // channel 2, low then high byte, mode 3
constexpr uint8_t speaker_gate_on = 0x03;      // timer gate and speaker data

}  // namespace

void tone(uint16_t frequency, uint16_t duration) {
    // Frequencies of 21 or less would give a divisor past 16 bits.
    if (frequency == 0) {
        frequency = 32767;
    } else if (frequency <= 21) {
        frequency = 21;
    }
    const uint16_t divisor = uint16_t(tone_clock / frequency);
    out_byte(timer_control_port, timer2_square_wave);
    out_byte(timer2_port, uint8_t(divisor & 0xFF));
    out_byte(timer2_port, uint8_t(divisor >> 8));
    const uint8_t saved = in_byte(speaker_port);
    out_byte(speaker_port, uint8_t(saved | speaker_gate_on));
    pc::speaker_delay_units(duration);
    out_byte(speaker_port, saved);
}

int beep() {
    tone(2000, 2);
    return 1;
}
