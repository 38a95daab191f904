// The emulated PC under the programs: a 1 MB real-mode address space, the
// display adapter with its ports and video memory, the BIOS services the
// programs use, the keyboard queue, the speaker and the DOS services.
//
// There is one machine, reached through pc::machine(). Everything outside pc/
// reaches it only through the platform operations of screen/ (and the
// drawing routines, which touch video memory and ports as they would on the
// real adapter). machine_reset() sets every field; each test fixture calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos_faults.h"

namespace pc {

enum class Adapter : uint8_t { vga, ega, cga, hercules };

const char* adapter_name(Adapter a);
bool adapter_from_name(const std::string& name, Adapter* out);

// ---- Machine set-up -------------------------------------------------------

struct MachineConfig {
    Adapter adapter = Adapter::vga;
    unsigned memory_kb = 512;   // conventional memory free for the largest block
    FaultPlan faults;           // DOS file operations that fail (for tests; empty: none)

    MachineConfig() = default;
    MachineConfig(Adapter a, unsigned kb) : adapter(a), memory_kb(kb) {}
};

// Resets the whole machine: memory cleared, adapter chosen, BIOS data area
// filled, mode 3 (or 7 on Hercules) set, keyboard queue and files emptied.
void machine_reset(const MachineConfig& config = MachineConfig{});
const MachineConfig& machine_config();

// ---- The bus --------------------------------------------------------------

inline uint32_t linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t(segment) << 4) + offset) & 0xFFFFF;
}

// Byte access to the 1 MB address space. Addresses in 0xA0000..0xBFFFF go
// through the adapter (planar logic, CGA banks, Hercules pages); memory the
// adapter does not answer at reads 0xFF and ignores writes.
uint8_t mem_read(uint32_t address);
void mem_write(uint32_t address, uint8_t value);
// count bytes from start on, one after the other as mem_read and mem_write
// take them (wrapping at the top of the 1 MB space); a range that lies in
// conventional memory is copied as one block.
void mem_read_block(uint32_t start, uint8_t* out, unsigned count);
void mem_write_block(uint32_t start, const uint8_t* in, unsigned count);
// A run of count addresses start, start + stride, start + 2 × stride, ...
// (wrapping at the top of the 1 MB space), taken in that order exactly as
// the byte accesses would take them, in one call: mem_write_run writes value
// to each as mem_write does; mem_rewrite_run reads each and writes back what
// it read, as mem_read then mem_write (on the planar adapter the read loads
// the latches, so the write stores the latches through the write path, as
// the drawing routines' latch writes do). A row of bytes has stride 1, a
// column of a graphics screen the screen's row bytes.
void mem_write_run(uint32_t start, uint32_t stride, uint8_t value, unsigned count);
void mem_rewrite_run(uint32_t start, uint32_t stride, unsigned count);
// As mem_rewrite_run, with words[i] written to the port (as port_out16)
// before the i-th byte is read: the XOR of the planar drawing routines,
// which selects each byte's bit mask (graphics controller index 8) and then
// writes the latches back through it.
void port_rewrite_run(uint16_t port, const uint16_t* words, uint32_t start, uint32_t stride,
                      unsigned count);

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
void port_out16(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1

// ---- Video BIOS (INT 10h) -------------------------------------------------

void bios_set_mode(uint8_t mode);              // a mode the adapter lacks changes nothing
uint8_t bios_get_mode();
bool bios_display_combination();               // AX = 1A00h answered (VGA only)
void bios_set_palette_register(uint8_t index, uint8_t value);
void bios_set_dac_block(unsigned first, unsigned count, const uint8_t* rgb);
void bios_set_cursor_shape(uint16_t cx);
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t col);
void bios_get_cursor(uint8_t page, uint16_t* shape, uint16_t* position);
void bios_write_char_attr(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count);

// ---- Keyboard (INT 16h) ---------------------------------------------------

struct Key {
    uint8_t ch = 0;      // character, 0 for keys without one
    uint8_t scan = 0;    // BIOS scan code
    uint8_t shift = 0;   // shift flags at the moment the key was typed
};

void key_push(const Key& key);         // a host types a key
bool key_queue_full();                 // a key pushed now would be dropped
bool key_available();                  // without asking the host
Key key_peek();                        // the head of the queue (only when available)
Key key_pop();
uint8_t key_shift_state();             // the head key's shift flags while one waits, else the live flags
void key_set_live_shift(uint8_t flags);

// Called by the keyboard services: ask the host for keys. wait_for_key()
// returns once a key is queued (it may end the program instead, as when the
// window is closed and the script types Esc); poll_keys() lets the host
// deliver typed keys without blocking.
void wait_for_key();
void poll_keys();

// ---- Notices --------------------------------------------------------------

// The program has shown the user a notice (a message or a box of lines) and
// the key that answers it has been read. It stands until the program reads
// another key, so a run that ends with a notice standing ended right after
// telling the user something; a host that shows no screen says it then.
// The trace records each notice.
void program_notice(const char* text);
// The standing notice, or nullptr when there is none.
const char* standing_notice();

// ---- Speaker --------------------------------------------------------------

// Timer channel 2 and port 0x61 give tone events; the machine reports them
// to the host (frequency = 1193182 / divisor) when the gate closes.
void speaker_delay_units(unsigned units);   // the tone's duration, in delay units

// ---- DOS ------------------------------------------------------------------

// A DOS name maps to a host path: '\' becomes '/', a drive prefix "X:" is
// dropped, and a name not found as given is matched case-insensitively in its
// directory. Returns the host path to use (for a create, the path as mapped).
std::string dos_host_path(const char* dos_name);

// Opens regular files only, and never waits in the open: a FIFO, a socket
// or a device is refused like a directory (handle -1).
int dos_open(const char* name, uint8_t access);   // handle or -1
// Creates or truncates a regular file; the name is never followed as a
// symbolic link, and anything but a regular file under it is refused.
int dos_create(const char* name);                 // handle or -1
// Creates a new file under a name nobody has taken in the directory (a DOS
// directory: empty, or ending in '\' or ':'), exclusively, as DOS's create
// unique file does; out (size bytes) receives the directory and the name.
// A name that is taken, by a file, a directory or a symbolic link, is
// passed over for the next one. Handle or -1.
int dos_create_unique(const char* directory, char* out, size_t size);
int dos_read(int handle, void* buffer, unsigned count);
int dos_write(int handle, const void* buffer, unsigned count);
int dos_close(int handle);
bool dos_delete(const char* name);
int dos_seek(int handle, int whence, int32_t* position);  // 0 or DOS error code, position -1 on failure
bool dos_rename(const char* from, const char* to);

// The names dos_create_unique and dos_make_run_directory try, one after the
// other: eight hexadecimal digits from a sequence that each machine reset
// starts at a random place. out receives the n-th name the next of them
// would try (0 the first), with its terminator.
// A request passes over at most dos_unique_attempts names that are taken.
void dos_unique_name(unsigned n, char (&out)[9]);
constexpr unsigned dos_unique_attempts = 100;

// The run's own directory: made inside parent (a DOS directory, empty for
// the current one) under a new name, exclusively and open to its owner alone
// (mode 0700), as mkdtemp makes one. out (size bytes) receives parent, the
// name and '\'. A run has one: false when it has one already, when out is
// too small, or when the directory cannot be made. The machine keeps it in
// mind until dos_remove_run_directory removes it with everything in it,
// which the hosts do when the run ends, also on a signal; a machine reset
// removes one left over.
bool dos_make_run_directory(const char* parent, char* out, size_t size);
// Safe in a signal handler: only system calls, no allocation.
void dos_remove_run_directory();

// Memory blocks of paragraphs in conventional memory.
uint16_t dos_largest_free();                        // paragraphs
bool dos_alloc(uint16_t paragraphs, uint16_t* segment);
int dos_free(uint16_t segment);                     // 0 or DOS error code

void dos_putc(uint8_t ch);                          // character output to standard output

// The environment variable that tells a started program the machine's
// display adapter: "vga", "ega", "cga" or "hercules".
inline constexpr char adapter_variable[] = "NX_ADAPTER";

// Starts the host program at the mapped path with the argument list and the
// environment, never through a shell; returns its exit code, or -1 when it
// could not be started. The environment is this program's, with the adapter
// in adapter_variable. The program runs in a process group of its own, so
// that whatever it starts in turn ends with it.
int dos_exec(const char* program, const std::vector<std::string>& args);
// A signal asks the run to end: the program started, if one runs, gets the
// signal (its whole process group does), and no program is started after it
// (dos_exec answers -1). Safe in a signal handler.
void dos_exec_interrupt(int sig);
// The run ends at once: a program still running is killed and waited for, so
// that it writes nothing after the run. Safe in a signal handler.
void dos_exec_end_now();

// Ends the program: the host is finished first (screenshots, terminal,
// window), then the program unwinds to run_program with this exit code.
[[noreturn]] void program_exit(int code);

struct ProgramExit {
    int code;
};

// ---- What the hosts see ----------------------------------------------------

// An RGB frame of the screen as the adapter would show it: width × height
// pixels of 3 bytes each.
struct Frame {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;
};

void render_frame(Frame* frame);

// Whether the screen is a text mode, and its cells (character, attribute)
// for the .txt/.ans screenshots and the terminal host.
bool screen_is_text();
void text_cells(uint16_t cells[25][80]);   // character in the low byte, attribute in the high byte
bool screen_is_monochrome();

// Increases whenever video memory, the mode or a palette changes, so a host
// redraws only when something changed.
uint64_t video_generation();

// One line per platform event when tracing is on.
void trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// An empty path ends the trace. False when the file cannot be written (the
// trace is then off).
bool set_trace_file(const std::string& path);

}  // namespace pc
