// The stores that the leading records of a capture fill: the header, the
// capture state (what kind of screen was captured, its size, colours and
// print settings), the colour map, the palette and the DAC.
//
// Each store is laid out byte for byte like the body of its record, so a
// record body is read straight into it. Numbers are little-endian in the file
// and in memory alike (checked below); words are signed unless marked
// otherwise.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the capture stores are read straight from little-endian records");

constexpr int capture_header_size = 82;
constexpr int capture_state_size = 180;
constexpr int colour_map_size = 256;
constexpr int palette_size = 16;
constexpr int dac_size = 768;
constexpr int16_t capture_header_mark = 0x1988;

// Header record body.
struct CaptureHeader {
    int16_t mark;              // 0x1988 in captures; the reader does not examine it
    char description[80];      // zero-terminated, zero-filled; "SCR-DUMP" in captures
};

// Capture state: the state record body. The viewer uses kind, width, height,
// bits per pixel, rows and adapter group; the print-layout fields (page
// height to view rows) describe how the capture utility prints the screen
// and are carried along unread. Defaults are set by capture_state_reset().
struct CaptureState {
    int16_t reserved_0;             //   0  default 1
    int16_t reserved_2;             //   2  0
    uint8_t reserved_4;             //   4  1
    uint8_t reserved_5;             //   5  1
    int16_t page_height;            //   6  hundredths of an inch, 1100
    int16_t page_width;             //   8  800
    int16_t top_margin;             //  10  0
    int16_t reserved_12;            //  12  0
    int16_t left_margin;            //  14  0
    int16_t reserved_16;            //  16  0
    int16_t image_height;           //  18  0
    int16_t image_width;            //  20  0
    int16_t reserved_22;            //  22  1
    int16_t page_height_dots;       //  24  140 per inch, 1540
    int16_t page_width_dots;        //  26  120 per inch, 960
    int16_t scaled_height;          //  28  1540
    int16_t scaled_width;           //  30  960
    int16_t left_margin_dots;       //  32  0
    int16_t reserved_34;            //  34  0
    int16_t top_margin_dots;        //  36  0
    int16_t reserved_38;            //  38  0
    int16_t vertical_scale_index;   //  40  0
    int16_t horizontal_scale_index; //  42  0
    int16_t rotated;                //  44  1 = printed turned by a quarter turn; 0
    int16_t centre_horizontally;    //  46  0
    int16_t centre_vertically;      //  48  0
    int16_t view_width;             //  50  pixels after rotation, 720
    int16_t view_height;            //  52  348
    int16_t reserved_54;            //  54  0
    int16_t reserved_56;            //  56  0
    int16_t view_columns;           //  58  80
    int16_t view_rows;              //  60  25
    int16_t width;                  //  62  captured screen, pixels, 720
    int16_t height;                 //  64  348
    int16_t kind;                   //  66  1 text screen, 2 graphics screen; 2
    uint8_t reserved_68;            //  68  8
    uint8_t reserved_69;            //  69  15
    uint8_t reserved_70;            //  70  0
    uint8_t bits_per_pixel;         //  71  planes of a graphics capture (1, 2, 4, 8); 4 in text captures; 1
    int16_t columns;                //  72  text columns, 80
    int16_t rows;                   //  74  text rows, 25
    uint8_t reserved_76[16];        //  76  all 0xFF
    uint8_t reserved_92;            //  92  0
    uint8_t reserved_93;            //  93  1
    uint8_t adapter_group;          //  94  0 EGA/VGA 16 colours, 1 Hercules, 2 mono text,
                                    //      3 colour text, 4 256 colours, 5 CGA; 0
    uint8_t reserved_95;            //  95  0
    int16_t format_b;               //  96  the conversion run keeps the format program's -b here; 0
    int16_t format_t;               //  98  ... and its -t here; 100
    uint8_t text_flag;              // 100  1 text capture, 0 graphics capture; 0
    uint8_t reserved_101;           // 101  0
    uint8_t reserved_102[78];       // 102  all 0
};

static_assert(sizeof(CaptureHeader) == capture_header_size);
static_assert(sizeof(CaptureState) == capture_state_size);
static_assert(offsetof(CaptureState, width) == 62);
static_assert(offsetof(CaptureState, kind) == 66);
static_assert(offsetof(CaptureState, bits_per_pixel) == 71);
static_assert(offsetof(CaptureState, rows) == 74);
static_assert(offsetof(CaptureState, adapter_group) == 94);
static_assert(offsetof(CaptureState, format_b) == 96);
static_assert(offsetof(CaptureState, text_flag) == 100);

enum : int16_t { capture_kind_text = 1, capture_kind_graphics = 2 };

// Adapter groups of a capture state: the display the capture was taken on.
enum : uint8_t {
    group_ega_vga_16 = 0,
    group_hercules = 1,
    group_mono_text = 2,
    group_colour_text = 3,
    group_256 = 4,
    group_cga = 5,
};

// The colour tables of the open capture. The colour map is reset to the
// identity after a state record and before a colour map record; the palette
// (16 attribute-controller values) and the DAC (256 triples of 0 to 63) are
// zero before a capture is read, and a capture without such a record leaves
// the store as it was.
struct CaptureColours {
    uint8_t colour_map[colour_map_size];
    uint8_t palette[palette_size];
    uint8_t dac[dac_size];
};

extern CaptureHeader capture_header;
extern CaptureState capture_state;
extern CaptureColours capture_colours;

// Fills a state with the defaults (what the capture state holds before any
// capture has been read).
void capture_state_defaults(CaptureState* state);

// Sets the colour map to the identity (entry i = i).
void colour_map_identity();

// Every store to its start value: header zero, state defaults, colour map
// identity, palette and DAC zero.
void capture_stores_reset();
