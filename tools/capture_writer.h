// Writing capture files: the record stream that the capture reader reads,
// produced by the same rules the capture utility follows (leading records,
// then plane rows through a four-row history, repeat rows and 0xF7-escaped
// run-length packing, or text rows of cells). Used by the program scrcap and
// directly by tests and benchmarks.
#pragma once

#include "capture/capture_reader.h"
#include "capture/capture_state.h"

#include <cstdint>
#include <string>
#include <vector>

// The row checksum: two 8-bit sums a and b from 0, per byte a += byte,
// b += a; the checksum is b × 256 + a.
uint16_t row_checksum(const uint8_t* bytes, int n);

// Packs n row bytes by the capture rule: runs become 0xF7, count, value
// (count at most 255); runs shorter than 3 of any value but 0xF7 stay
// literal; 0xF7 itself is always written as a run.
std::vector<uint8_t> pack_row(const uint8_t* row, int n);

// A capture being written: the bytes so far and the writer's row history,
// which stays in step with the one the reader keeps.
struct CaptureWriter {
    std::vector<uint8_t> bytes;
    RowHistory history{};
};

// Appends one record: head (type, length) and body.
void write_record(CaptureWriter* writer, int16_t type, const void* body, int length);

// Appends the five leading records: header (mark and description), state,
// colour map (2 to the power of the state's bits per pixel entries, taken
// from the colours' colour map), palette and DAC.
void write_leading_records(CaptureWriter* writer, const CaptureState& state,
                           const CaptureColours& colours, const char* description);

// Appends one plane row of pixels (at most 1600) at one bit per pixel, most
// significant bit first: a repeat-row record when the history holds the
// same row, else a packed-row record that enters the history.
void write_plane_row(CaptureWriter* writer, const uint8_t* row, int pixels);

// Appends a text-row record of count cells (character, attribute pairs).
void write_text_row(CaptureWriter* writer, const uint8_t* cells, int count);

// Bit plane p of a row of colour values (one byte per pixel) as a 1-bit row.
void plane_row(const uint8_t* pixels, int width, int plane, uint8_t* row);

// A whole graphics capture: leading records, then for each of state.height
// rows of state.width colour values, its state.bits_per_pixel plane rows.
std::vector<uint8_t> encode_graphics_capture(const CaptureState& state,
                                             const CaptureColours& colours,
                                             const uint8_t* pixels);

// A whole text capture: leading records, then state.rows rows of
// state.columns cells each (2 bytes per cell).
std::vector<uint8_t> encode_text_capture(const CaptureState& state,
                                         const CaptureColours& colours,
                                         const uint8_t* cells);

// Sets the fields of a capture state that describe the screen of a screen
// type (1 to 13): kind, text flag, adapter group, width, height, bits per
// pixel, columns and rows. False for any other number.
bool capture_state_for_screen_type(int screen_type, CaptureState* state);

// Sets the fields for a graphics screen of an adapter group (0, 1, 4, 5)
// or a text screen (groups 2 and 3), with the given size and planes.
void capture_state_for_group(int group, int width, int height, int bits_per_pixel,
                             CaptureState* state);

// The palette and DAC a text screen starts with on an EGA/VGA adapter, so a
// text capture restores in its usual colours.
void default_text_colours(CaptureColours* colours);

// The bytes scrambled in the writing direction from state (0, 0) with the
// key the viewer reads with.
std::vector<uint8_t> scrambled_copy(const std::vector<uint8_t>& plain);

// The data placed after `before` padding bytes and followed by `after` ones,
// for reading through a window (offset = before, length = data size).
std::vector<uint8_t> place_in_window(const std::vector<uint8_t>& data, uint32_t before,
                                     uint32_t after, uint8_t pad);

// Writes the bytes to a file; on failure false and a message in *error.
bool write_bytes_file(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string* error);
bool read_bytes_file(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
