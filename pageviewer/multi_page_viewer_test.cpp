// The multi-page viewer in this process on a VGA screen (a 632 x 461 view):
// its panes, page steps and factor keys; where each key puts the page
// decoder (where it stands, the paint mark or the page start); painting cut
// short by a typed-ahead key; the "building index" box on a scrambled file.
// Whole views against the page are checked through nxview (viewer tests).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileaccess/run_settings_state.h"
#include "fileaccess/scramble.h"
#include "pageviewer/multi_page_state.h"
#include "pageviewer/multi_page_viewer.h"
#include "pageviewer/page_access.h"
#include "pageviewer/single_image_test_support.h"
#include "pageviewer/view_geometry_state.h"
#include "pageviewer/work_file.h"
#include "screen/box.h"
#include "tools/capture_writer.h"
#include "tools/dcx_writer.h"
#include "viewer/settings.h"

namespace {

using single_image_test::Screen;
using single_image_test::ScriptHost;
using single_image_test::TempDir;

struct CountingHost : ScriptHost {
    int tones = 0;
    void tone(unsigned, unsigned) override { ++tones; }
};

// Ink on a grid of lines, so that every group of rows has some.
BitPage grid_page(int width, int height) {
    BitPage page;
    page.width = width;
    page.height = height;
    page.ink.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x % 7 == 0 || y % 5 == 0) page.ink[size_t(y) * size_t(width) + size_t(x)] = 1;
        }
    }
    return page;
}

class MultiPageViewerTest : public testing::Test {
  protected:
    void SetUp() override {
        single_image_test::use_screen(Screen::vga);
        unsetenv("NXVIEW_SCRAMBLE_KEY");
        set_directory(settings.intermediate_directory, dir.path.string().c_str());
    }
    void TearDown() override {
        for (int slot = 0; slot < slot_count; ++slot)
            slot_close(slot);
        pc::set_host(nullptr);
        scramble_reset();
    }

    int open_file(const std::vector<BitPage>& pages, bool scrambled = false) {
        std::vector<uint8_t> dcx;
        std::string error;
        EXPECT_TRUE(encode_dcx(pages, &dcx, &error)) << error;
        const std::string path = dir.at(scrambled ? "scrambled.dcx" : "pages.dcx");
        EXPECT_TRUE(write_bytes_file(path, scrambled ? scrambled_copy(dcx) : dcx, &error)) << error;
        const int slot = slot_open(path.c_str(), 0);
        EXPECT_EQ(slot, 0);
        return slot;
    }

    // Runs the viewer with the keys; after each key, the page decoder's row
    // and the paint mark when the painting starts (the second poll after the
    // wait: the first is the wait's own look for the key).
    void run(int slot, const std::string& keys) {
        host.script(keys);
        host.on_wait = [this] { polls_since_wait = 0; };
        host.on_poll = [this] {
            if (++polls_since_wait != 2 || host.waits == 0) return;
            int16_t row = 0;
            page_row_index(&row);
            decoder_rows.push_back(row);
            mark_rows.push_back(multi_page.mark_row);
            if (on_painting) on_painting();
        };
        pc::set_host(&host);
        multi_page_viewer(slot);
        pc::set_host(nullptr);
    }

    CountingHost host;
    TempDir dir;
    int polls_since_wait = 0;
    std::vector<int> decoder_rows, mark_rows;
    std::function<void()> on_painting;
};

TEST_F(MultiPageViewerTest,
       every_pane_starts_with_the_first_page_and_takes_its_own_size_when_shown) {
    const int slot = open_file({grid_page(800, 300), grid_page(400, 500), grid_page(96, 40)});
    init_page_panes(slot, 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(pane_table[p].rows, 300);
        EXPECT_EQ(pane_table[p].columns, 800);
    }
    EXPECT_EQ(view_geometry.total_rows, 900);
    EXPECT_EQ(view_geometry.pane_count, 3);
    EXPECT_EQ(view_geometry.view_width, 632);
    EXPECT_EQ(view_geometry.view_height, 461);

    set_page_pane(50, 500, 0, 1);
    EXPECT_EQ(pane_table[1].rows, 500);
    EXPECT_EQ(pane_table[1].columns, 400);
    EXPECT_EQ(view_geometry.total_rows, 1100);
    // Turned, the page's rows are its pixels across.
    set_page_pane(12, 40, 1, 2);
    EXPECT_EQ(pane_table[2].rows, 96);
    EXPECT_EQ(pane_table[2].columns, 40);
    EXPECT_EQ(view_geometry.total_rows, 300 + 500 + 96);
    // A page beyond the pane table changes nothing.
    set_page_pane(12, 40, 0, pane_table_size);
    EXPECT_EQ(view_geometry.total_rows, 300 + 500 + 96);
}

TEST_F(MultiPageViewerTest, only_a_change_between_upright_and_sideways_exchanges_the_panes) {
    const int slot = open_file({grid_page(800, 300), grid_page(400, 500)});
    init_page_panes(slot, 2);
    set_page_pane(50, 500, 0, 1);
    struct Turn {
        int16_t from, to;
        bool exchanged;
    };
    const Turn turns[] = {{0, 3, false}, {3, 1, true}, {1, 2, false}, {2, 3, true},
                          {3, 0, false}, {0, 2, true}, {2, 0, true}};
    bool sideways = false;
    for (const Turn& t : turns) {
        EXPECT_EQ(change_orientation(t.from, t.to, 2), t.to);
        sideways = sideways != t.exchanged;
        EXPECT_EQ(pane_table[0].rows, sideways ? 800 : 300) << t.from << " to " << t.to;
        EXPECT_EQ(pane_table[1].rows, sideways ? 400 : 500) << t.from << " to " << t.to;
        EXPECT_EQ(pane_table[1].columns, sideways ? 500 : 400) << t.from << " to " << t.to;
        EXPECT_EQ(view_geometry.total_rows, sideways ? 1200 : 800) << t.from << " to " << t.to;
    }
}

TEST_F(MultiPageViewerTest, page_steps_stop_with_a_beep_at_either_end_and_factor_keys_set_both) {
    pc::set_host(&host);
    int16_t page = 0;
    EXPECT_EQ(previous_page(&page), 0);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(host.tones, 1);
    EXPECT_EQ(next_page(2, &page), 1);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(next_page(2, &page), 0);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(host.tones, 2);
    EXPECT_EQ(previous_page(&page), 1);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(host.tones, 2);

    int16_t zy = 3, zx = 3;
    for (const char key : std::string("12348")) {
        set_both_factors(uint16_t(key), &zy, &zx);
        EXPECT_EQ(zy, key - '0');
        EXPECT_EQ(zx, key - '0');
    }
    for (const uint16_t other : {uint16_t('5'), uint16_t('0'), uint16_t(key_f1)}) {
        set_both_factors(other, &zy, &zx);
        EXPECT_EQ(zy, 8);
        EXPECT_EQ(zx, 8);
    }
}

// At factor 1 on one page of 2287 rows: each step down lies between the
// paint mark (where the last painting began) and where the decoder stands
// (its end), so the decoder goes back to the mark; a step up above the mark
// starts over at the page start; a jump beyond the decoder goes on from
// where it stands; a repaint of the same view starts at the mark.
TEST_F(MultiPageViewerTest, each_key_puts_the_decoder_at_the_nearest_place_before_the_view) {
    const int slot = open_file({grid_page(1728, 2287)});
    std::string keys = "1";
    for (int i = 0; i < 22; ++i)
        keys += ",Down";
    keys += ",Up,Home,End,PgDn,Up,F2,Down,Up";
    run(slot, keys);
    ASSERT_EQ(decoder_rows.size(), 31u);
    // "1": the same view at factor 1, read again from the mark at row 0.
    EXPECT_EQ(decoder_rows[0], 0);
    for (int i = 1; i <= 22; ++i) {
        EXPECT_EQ(decoder_rows[size_t(i)], 23 * (i - 1)) << "Down " << i;
        EXPECT_EQ(mark_rows[size_t(i)], 23 * (i - 1)) << "Down " << i;
    }
    // The view painted from row 506: one step up, to 483, is above the mark.
    EXPECT_EQ(decoder_rows[23], 0) << "Up";
    // Home: the top, where the decoder is not (it stands at 483 + 461).
    EXPECT_EQ(decoder_rows[24], 0) << "Home";
    // End, at 2287 - 461 = 1826: on from where the decoder stands, at 461.
    EXPECT_EQ(decoder_rows[25], 461) << "End";
    // PgDn on the only page: the same view again, from the mark.
    EXPECT_EQ(decoder_rows[26], 1826) << "PgDn";
    EXPECT_EQ(decoder_rows[27], 0) << "Up from 1826 to 1803 is above the mark";
    // Upside down at the top: the view needs the last 461 stored rows, from
    // 1826 on; the decoder stands at 1803 + 461 = 2264, the mark at 1803.
    EXPECT_EQ(decoder_rows[28], 1803) << "F2";
    // Upside down a step down shows stored rows from 1803 on, above the mark
    // (1826); a step up again shows them from 1826, below the new mark (1803).
    EXPECT_EQ(decoder_rows[29], 0) << "Down upside down";
    EXPECT_EQ(decoder_rows[30], 1803) << "Up upside down";
    EXPECT_EQ(host.tones, 2 + 2) << "the two work files, the two beeps of PgDn";
}

TEST_F(MultiPageViewerTest,
       a_key_typed_while_painting_stops_it_and_a_key_without_meaning_repaints) {
    const int slot = open_file({grid_page(1728, 2287)});
    // The reference: the view after "1" and Down, painted whole.
    std::vector<uint8_t> whole;
    host.on_wait = [&] {
        if (host.waits == 3) {
            pc::Frame f;
            pc::render_frame(&f);
            whole = f.rgb;
        }
    };
    host.script("1,Down");
    pc::set_host(&host);
    multi_page_viewer(slot);
    ASSERT_FALSE(whole.empty());

    // Now "x" is already waiting while the view after Down is painted: the
    // painting reads no row, and "x" has it painted again, whole.
    SetUp();
    const int again = open_file({grid_page(1728, 2287)});
    int rows_when_cut = -1;
    std::vector<uint8_t> seen;
    host = CountingHost{};
    host.on_wait = [&] {
        if (host.waits == 3) {
            pc::Frame f;
            pc::render_frame(&f);
            seen = f.rgb;
        }
    };
    host.script("1,Down,!x");
    host.on_poll = [&] {
        if (host.waits == 2 && rows_when_cut < 0 && multi_page.interrupted) {
            int16_t row = 0;
            page_row_index(&row);
            rows_when_cut = row;
        }
    };
    pc::set_host(&host);
    multi_page_viewer(again);
    EXPECT_EQ(seen, whole);
    // The painting after Down stopped at once: the decoder stands where the
    // reposition put it, at the mark (row 0); not even the 23 rows up to the
    // view were read.
    EXPECT_EQ(rows_when_cut, 0);
    EXPECT_EQ(host.waits, 3) << "no wait between Down and x";
}

TEST_F(MultiPageViewerTest, esc_typed_while_painting_ends_the_viewer_without_painting_again) {
    const int slot = open_file({grid_page(1728, 2287)});
    host.script("1,!Esc");
    pc::set_host(&host);
    EXPECT_EQ(multi_page_viewer(slot), 0);
    EXPECT_EQ(host.waits, 1);
}

// The box is drawn when Ctrl-End is read and not waited on; the painting of
// the last page covers it, so it is looked for when that painting starts.
TEST_F(MultiPageViewerTest, ctrl_end_on_a_scrambled_file_shows_the_index_box_once) {
    // The box as it is drawn, from rows 2 to 7 and columns 25 to 53.
    auto box_region = [] {
        pc::Frame f;
        pc::render_frame(&f);
        std::vector<uint8_t> region;
        for (int y = 24; y < 96; ++y) {
            region.insert(region.end(), f.rgb.begin() + (y * 640 + 200) * 3,
                          f.rgb.begin() + (y * 640 + 432) * 3);
        }
        return region;
    };
    std::vector<uint8_t> box;
    {
        display.fill_rect(0, 480, 0, 640, 0);
        show_box(index_wait_lines);
        box = box_region();
    }
    for (const bool scrambled : {true, false}) {
        SCOPED_TRACE(scrambled ? "scrambled" : "plain");
        SetUp();
        std::vector<BitPage> pages;
        for (int i = 0; i < 6; ++i)
            pages.push_back(grid_page(640 + 16 * i, 500));
        const int slot = open_file(pages, scrambled);
        EXPECT_EQ(scramble_file_flag(), scrambled ? 1 : 0);
        std::vector<bool> box_shown;
        on_painting = [&] { box_shown.push_back(box_region() == box); };
        decoder_rows.clear();
        host = CountingHost{};
        run(slot, "Ctrl+End,Ctrl+Home,Ctrl+End,PgUp,Ctrl+End");
        EXPECT_EQ(box_shown, (std::vector<bool>{scrambled, false, false, false, false}));
        EXPECT_EQ(multi_page.page, 5);
    }
}

// DCX files whose pages do not fit the decoder or lie: each is paged through
// at every factor and orientation, scrolled to its ends, and the viewer ends
// on Esc as usual.
struct HostileCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

void put32(std::vector<uint8_t>& v, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(value >> (8 * i)));
}

// A DCX file of one page at offset 12: the header fields the decoder reads,
// then the row data.
std::vector<uint8_t> one_page(uint8_t planes, uint16_t bytes_per_line, uint16_t ymin, uint16_t ymax,
                              const std::vector<uint8_t>& data, size_t header_bytes = 128) {
    std::vector<uint8_t> file;
    put32(file, 987654321);
    put32(file, 12);
    put32(file, 0);
    std::vector<uint8_t> header(128, 0);
    header[6] = uint8_t(ymin);
    header[7] = uint8_t(ymin >> 8);
    header[10] = uint8_t(ymax);
    header[11] = uint8_t(ymax >> 8);
    header[65] = planes;
    header[66] = uint8_t(bytes_per_line);
    header[67] = uint8_t(bytes_per_line >> 8);
    header.resize(header_bytes);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::vector<HostileCase> hostile_cases() {
    std::vector<HostileCase> cases;
    cases.push_back({"a header cut short", one_page(1, 80, 0, 99, {}, 60)});
    cases.push_back({"Ymax below Ymin", one_page(1, 80, 50, 10, {0xC5, 0x00})});
    cases.push_back({"30000 rows with hardly any data", one_page(1, 10, 0, 29999, {0xFF, 0xAA})});
    cases.push_back(
        {"rows of 400 bytes", one_page(1, 400, 0, 600, std::vector<uint8_t>(900, 0x55))});
    cases.push_back({"planes times bytes past 16 bits", one_page(255, 65535, 0, 40, {0x12})});
    cases.push_back({"one row of one byte", one_page(1, 1, 7, 7, {0x0F})});
    cases.push_back(
        {"runs that repeat nothing", one_page(1, 8, 0, 300, std::vector<uint8_t>(300, 0xC0))});
    std::vector<uint8_t> beyond;
    put32(beyond, 987654321);
    put32(beyond, 0x7FFFFFF0);
    put32(beyond, 0x00001000);
    put32(beyond, 0);
    cases.push_back({"pages beyond the end of the file", beyond});
    std::vector<uint8_t> same = one_page(1, 20, 0, 200, std::vector<uint8_t>(200, 0x3C));
    std::vector<uint8_t> many;
    put32(many, 987654321);
    for (int k = 0; k < 1024; ++k)
        put32(many, 4 + 4 * 1024 + 4);
    put32(many, 0);
    many.insert(many.end(), same.begin() + 12, same.end());
    cases.push_back({"1024 entries naming one page", many});
    return cases;
}

TEST_F(MultiPageViewerTest, pages_that_do_not_fit_or_lie_are_paged_through_without_a_fault) {
    const std::string keys =
        "1,End,Right*3,2,F4,End,3,F3,End,Shift+Right,4,F2,End,Down*3,8,PgDn,Ctrl+End,Up,"
        "Ctrl+Home,F5,1,End,Down,PgUp";
    for (const HostileCase& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::string error;
        ASSERT_TRUE(write_bytes_file(dir.at("hostile.dcx"), c.bytes, &error)) << error;
        const int slot = slot_open(dir.at("hostile.dcx").c_str(), 0);
        ASSERT_EQ(slot, 0);
        host = CountingHost{};
        host.script(keys);
        pc::set_host(&host);
        EXPECT_EQ(multi_page_viewer(slot), 0);
        pc::set_host(nullptr);
        EXPECT_EQ(host.escs, 1) << "the viewer ended on the first Esc after the keys";
        EXPECT_LE(view_geometry.pane_count, pane_table_size);
        slot_close(slot);
    }
}

TEST_F(MultiPageViewerTest, a_file_without_pages_shows_nothing) {
    std::vector<uint8_t> empty = {0xB1, 0x68, 0xDE, 0x3A, 0, 0, 0, 0};
    std::string error;
    ASSERT_TRUE(write_bytes_file(dir.at("empty.dcx"), empty, &error)) << error;
    const int slot = slot_open(dir.at("empty.dcx").c_str(), 0);
    pc::set_host(&host);
    EXPECT_EQ(multi_page_viewer(slot), 0);
    EXPECT_EQ(host.waits, 0);
}

}  // namespace
