// The platform operations: the only way the programs reach DOS, the BIOS and
// the display and timer hardware (besides the adapter drawing routines).
// Each one keeps the arguments, results and failure values of the DOS or
// BIOS service it stands for.
#pragma once

#include <cstdint>

// ---- Key codes ---------------------------------------------------------------
// A key that gives a character yields it (1..255); one that gives none yields
// 0x100 + its BIOS scan code.
enum : uint16_t {
    key_return = 13,
    key_esc = 27,
    key_f1 = 0x13B,
    key_f2 = 0x13C,
    key_f3 = 0x13D,
    key_f4 = 0x13E,
    key_f5 = 0x13F,
    key_home = 0x147,
    key_up = 0x148,
    key_pgup = 0x149,
    key_left = 0x14B,
    key_right = 0x14D,
    key_end = 0x14F,
    key_down = 0x150,
    key_pgdn = 0x151,
    key_ctrl_end = 0x175,
    key_ctrl_home = 0x177,
};

// Shift-state bits of the BIOS keyboard flag byte.
enum : uint8_t {
    shift_right = 0x01,
    shift_left = 0x02,
    shift_ctrl = 0x04,
    shift_alt = 0x08,
};

// ---- Keyboard ----------------------------------------------------------------
uint16_t read_key();          // waits for a key and removes it
int16_t key_waiting();        // -1 when a key is waiting (it stays queued), else 0
uint8_t shift_state();        // the BIOS keyboard flag byte
// Blocks until a key is waiting, without removing it and without spinning.
// Used wherever a viewer waits until a key is waiting.
void wait_key_ready();

// ---- Video BIOS --------------------------------------------------------------
void set_video_mode(uint8_t mode);
uint8_t get_video_mode();
int vga_present();            // 1 when the display-combination call answers
void set_palette_register(uint8_t index, uint8_t value);
void set_dac_block(const uint8_t* table, unsigned count);   // count RGB triples from register 0
uint8_t active_page();        // 0x40:0x62
uint16_t crtc_port();         // 0x40:0x63
uint32_t ega_save_table();    // 0x40:0xA8, segment:offset

// ---- Direct access: video memory, the BIOS data area, adapter ports --------
// Only the platform operations and the adapter drawing routines use these.
uint8_t peek_byte(uint16_t segment, uint16_t offset);
void poke_byte(uint16_t segment, uint16_t offset, uint8_t value);
// The bytes at offset, offset + stride, ... (count of them, the offset
// wrapping within the segment as poke_byte's does) in one call: poke_bytes
// writes value to each as poke_byte does; repoke_bytes reads each and writes
// back what it read, as peek_byte then poke_byte (the planar latch write).
void poke_bytes(uint16_t segment, uint16_t offset, uint16_t stride, uint8_t value, unsigned count);
void repoke_bytes(uint16_t segment, uint16_t offset, uint16_t stride, unsigned count);
// As repoke_bytes, with out_word (port, words[i]) before the i-th byte is
// read: the planar XOR's bit mask for each byte.
void out_word_repoke_bytes(uint16_t port, const uint16_t* words, uint16_t segment, uint16_t offset,
                           uint16_t stride, unsigned count);
uint8_t in_byte(uint16_t port);
void out_byte(uint16_t port, uint8_t value);
void out_word(uint16_t port, uint16_t value);   // low byte to port, high byte to port + 1

// ---- Text cells --------------------------------------------------------------
// buffer holds (character, attribute) byte pairs packed without gaps.
int write_cells(const uint8_t* buffer, int row, int rows, int col, int cols);
void write_text(const char* text, int row, int col, int length, uint8_t attribute);
// The text segment the cell writers use (0xB000 or 0xB800 plus the page);
// set when a text screen type is selected.
void set_text_segment(uint16_t segment);
uint16_t text_segment();
// Sets the platform operations' own state to its start values (text
// segment 0xB800); tests call it beside pc::machine_reset().
void platform_reset();

// ---- Speaker -----------------------------------------------------------------
void tone(uint16_t frequency, uint16_t duration);
int beep();                   // tone(2000, 2); returns 1

// ---- DOS files ---------------------------------------------------------------
// Regular files only: anything else (a directory, a FIFO, a socket, a
// device) is refused at once, without waiting in the open.
int file_open(const char* name, uint8_t mode);       // handle or -1
// Never through a symbolic link planted under the name.
int file_create(const char* name);                   // handle or -1
// Creates a new file under a name no other file, run or link has in the
// directory (empty, or ending in '\' or ':'); path receives the directory
// and the name (size bytes, at least the directory and 9). Handle or -1.
int file_create_unique(const char* directory, char* path, int size);
int file_read(int handle, void* buffer, unsigned count);         // count, 0 at end, -1 on error
int file_write(int handle, const void* buffer, unsigned count);  // count or -1
int file_close(int handle);                          // 0 or -1
int file_delete(const char* name);                   // 1 when deleted, else 0
int file_seek(int handle, int whence, int32_t* position);  // 0, or the DOS error code with position -1
// Puts a finished file in place of another (used to replace a file only once
// its new content is complete). 1 on success, 0 on failure.
int file_rename(const char* from, const char* to);
// A DOS name as the user reads it in a message. A name joined from a
// directory setting and a file name ("bin/" given, its "\" appended, then
// "qvb.exe") may mix and double separators; here each "\" is written as
// this system's "/" and a run of separators as one. Cut to size - 1
// characters; the file is not looked up.
void user_file_name(char* out, int size, const char* dos_name);

// Makes the run's own directory inside parent (a directory setting: empty,
// or ending in '\' or ':'), open to its owner alone, under a name nobody
// else has; it goes, with everything in it, when the run ends. dir receives
// parent, the name and '\' (size bytes). 1 on success, else 0.
int make_run_directory(const char* parent, char* dir, int size);
// The length a run directory adds to its parent: its name and '\'.
enum : int { run_directory_name_length = 9 };

// ---- DOS memory and far copies -----------------------------------------------
int alloc_largest(uint16_t* segment, uint16_t* paragraphs);
int free_block(uint16_t segment);
void far_to_near(uint16_t src_segment, uint16_t src_offset, void* dst, unsigned count);
void near_to_far(uint16_t dst_segment, uint16_t dst_offset, const void* src, unsigned count);

// ---- Memory and console ------------------------------------------------------
int mem_equal(const void* a, const void* b, unsigned count);   // 0 when equal
void mem_copy(void* dst, const void* src, unsigned count);
void console_putc(char ch);

// ---- hotkey's BIOS cursor and character services -----------------------------
void save_cursor(uint16_t* shape, uint16_t* position);
void restore_cursor(uint16_t shape, uint16_t position);
void cursor_shape(int hidden, int start, int end);
void write_text_bios(const char* text, int row, int col, int length, uint8_t attribute);

// ---- Programs ----------------------------------------------------------------
// Starts a program with an argument list (args[0] is the program's own name,
// the list ends with nullptr) and the environment, never through a shell;
// waits for it. Returns its exit code, or -1 when it could not be started.
int spawn_program(const char* path, const char* const* args);
// Ends the program with an exit code.
[[noreturn]] void end_program(int code);
