// Setting a screen type: the BIOS mode, and the display state and layout
// records that every later drawing step reads.
#include "screen/display.h"
#include "screen/draw.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "viewer/display_select.h"
#include "viewer/settings.h"

namespace {

enum : uint8_t { layout_none, layout_herc, layout_planar16, layout_linear256, layout_cga2, layout_cga4 };

// One row per screen type, indexed by the type.
struct ScreenType {
    // Both Hercules rows carry the text mode 0x07, because the BIOS has no mode number for
    // Hercules graphics; j_set_screen switches those on separately.
    uint8_t mode;          // BIOS video mode
    uint8_t kind;          // screen kind of the display state
    uint8_t layout;        // drawing routines; layout_none for text screens
    uint16_t width;        // pixels
    uint16_t height;
    // A paragraph is 16 bytes, so 0x800 puts pages 32768 bytes apart; 640 x 350 at one bit per
    // pixel takes 28000 bytes of each plane and fits.
    uint16_t page_paragraphs;   // planar16: paragraphs per display page
};

// The rows must keep the order of the screen type values, because the type itself is the index; a
// row out of place would pair a type with another screen's mode and size.
constexpr ScreenType screen_types[screen_type_count] = {
    {0, 0, layout_none, 0, 0, 0},   // 0: no screen
    {0x07, kind_mono_text, layout_none, 0, 0, 0},
    {0x03, kind_colour_text, layout_none, 0, 0, 0},
    {0x07, kind_herc, layout_herc, 720, 348, 0},
    {0x07, kind_herc, layout_herc, 720, 348, 0},
    {0x10, kind_planar16, layout_planar16, 640, 350, 0x800},
    {0x10, kind_planar16, layout_planar16, 640, 350, 0x800},
    {0x0D, kind_planar16, layout_planar16, 320, 200, 0x400},
    {0x0E, kind_planar16, layout_planar16, 640, 200, 0x400},
    // Mode 9 itself, not the monochrome EGA mode 0x0F.
    {0x09, kind_planar16, layout_planar16, 640, 350, 0x800},
    {0x12, kind_planar16, layout_planar16, 640, 480, 0xC00},
    {0x13, kind_linear256, layout_linear256, 320, 200, 0},
    {0x06, kind_cga, layout_cga2, 640, 200, 0},
    {0x04, kind_cga, layout_cga4, 320, 200, 0},
};

void set_text_state(int type) {
    const uint16_t base = type == screen_mono_text ? 0xB000 : 0xB800;
    // A text page takes 0x100 paragraphs, 4096 bytes, enough for 80 x 25 cells of two bytes
    // (4000). Page 1 of a colour screen thus starts at 0xB900.
    const uint16_t segment = uint16_t(base + active_page() * 0x100);
    display.display_class = display_text;
    display.screen_kind = screen_types[type].kind;
    display.text_segment = segment;
    set_text_segment(segment);
}

// The font fields stay as font_setup left them.
void set_graphics_state(int type) {
    const ScreenType& t = screen_types[type];
    display.display_class = display_graphics;
    display.screen_kind = t.kind;
    display.screen_width = t.width;
    display.screen_height = t.height;
    switch (t.layout) {
    case layout_herc:
        // The rows of the two Hercules types are alike, so the page is told from the type here and
        // picks the bank table.
        herc_layout.bank_table = herc_bank_table[type == screen_herc_page1 ? 1 : 0];
        display.fill_rect = herc_fill_rect;
        display.xor_bitmap = herc_xor_bitmap;
        break;
    case layout_planar16:
        planar16_layout.height = t.height;
        planar16_layout.width = t.width;
        // For example, page 1 of a 640 x 350 screen starts at 0xA000 + 0x800 = 0xA800.
        planar16_layout.segment = uint16_t(0xA000 + active_page() * t.page_paragraphs);
        display.fill_rect = planar16_fill_rect;
        display.xor_bitmap = planar16_xor_bitmap;
        break;
    case layout_linear256:
        linear256_layout.height = t.height;
        linear256_layout.width = t.width;
        display.fill_rect = linear256_fill_rect;
        display.xor_bitmap = linear256_xor_bitmap;
        break;
    // Neither CGA case fills a layout record here; they differ in the drawing routines and in the
    // size set above.
    case layout_cga2:
        display.fill_rect = cga2_fill_rect;
        display.xor_bitmap = cga2_xor_bitmap;
        break;
    case layout_cga4:
        display.fill_rect = cga4_fill_rect;
        display.xor_bitmap = cga4_xor_bitmap;
        break;
    default:
        break;
    }
}

}  // namespace

// The type is checked before it indexes screen_types, and the mode is set before either state
// function asks for the active page.
void j_set_screen(int screen_type) {
    if (screen_type < screen_mono_text || screen_type >= screen_type_count) {
        message_wait("j_set_screen: did not understand screen type", "");
        end_program(exit_unknown_screen_type);
    }
    set_video_mode(screen_types[screen_type].mode);
    // This has to follow the mode set, which by itself leaves a Hercules card in text mode.
    if (screen_type == screen_herc_page0 || screen_type == screen_herc_page1) {
        herc_graphics_on(screen_type == screen_herc_page1 ? 1 : 0);
    }
    display.rows = 25;
    display.columns = 80;
    if (screen_types[screen_type].layout == layout_none) {
        set_text_state(screen_type);
    } else {
        set_graphics_state(screen_type);
    }
}

// Type 0 lets the CRT controller port decide: 0x3B4 is the monochrome port, and anything else is
// taken as colour. The answer is the type that was set, so a caller passing 0 learns which one it
// got.
int select_text_screen(int screen_type) {
    if (screen_type == 0) {
        screen_type = crtc_port() == 0x3B4 ? screen_mono_text : screen_colour_text;
    }
    j_set_screen(screen_type);
    return screen_type;
}

int select_viewer_screen() {
    const int a = detect_adapter();
    j_set_screen(a);
    // Later calls take the adapter from the table instead of probing again.
    int16_t current = run_settings().requested_screen;
    // If the table holds the adapter under several codes, the highest one wins; if it holds none,
    // the requested code is kept. The sizeof is the number of entries only while each entry is one
    // byte.
    for (int code = 0; code < int(sizeof adapter_table); ++code) {
        if (adapter_table[code] == a) {
            current = int16_t(code);
        }
    }
    settings_set_current_screen(current);
    return a;
}
