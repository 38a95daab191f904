/*
 * Checks which adapter is taken to be in force and which screen types it can show, by running
 * detect_adapter and can_show over tables of expected answers. Each case first puts the system on
 * a chosen machine with reset_all and only then sets a screen code, since the reset covers every
 * store. Where no code is set, the case relies on the reset leaving the choice to probing.
 */
#include <gtest/gtest.h>

#include "viewer/display_test_support.h"

namespace {

using namespace display_test;

class Adapter : public ::testing::Test {
protected:
    // The machine holds a pointer to the fixture's own host, so it is detached before the fixture
    // is destroyed.
    void TearDown() override { pc::set_host(nullptr); }
    WaitHost host;
};

TEST_F(Adapter, detect_adapter_probes_the_machine_when_no_screen_code_was_given) {
    struct Case {
        pc::Adapter machine;
        int want;
    };
    const Case cases[] = {
        {pc::Adapter::vga, adapter_vga},
        {pc::Adapter::ega, adapter_ega},
        {pc::Adapter::cga, adapter_cga},
        {pc::Adapter::hercules, adapter_hercules},
    };
    for (const Case& c : cases) {
        reset_all(c.machine, &host);
        EXPECT_EQ(detect_adapter(), c.want) << adapter_label(c.machine);
    }
}

TEST_F(Adapter, a_screen_code_names_the_adapter_whatever_the_machine_has) {
    struct Case {
        int code;
        int want;
    };
    // The machine is an EGA throughout, so codes 1, 2, 4 and 5 can get their answers only from
    // adapter_table; code 3 gives what probing would give too.
    const Case cases[] = {
        {1, adapter_none}, {2, adapter_vga}, {3, adapter_ega}, {4, adapter_cga},
        {5, adapter_hercules},
        {6, adapter_ega},    // outside the table: probed, as for code 0
        {-1, adapter_ega},
    };
    for (const Case& c : cases) {
        reset_all(pc::Adapter::ega, &host);
        settings.current_screen = int16_t(c.code);
        EXPECT_EQ(detect_adapter(), c.want) << "code " << c.code;
    }
}

TEST_F(Adapter, can_show_answers_by_screen_type_and_adapter) {
    // Columns: Hercules, EGA, VGA, CGA, none.
    struct Row {
        int type;
        bool shows[5];
    };
    // Types 0, 15, 16 and -1 reach the default branch of can_show and pass on an EGA or VGA, while
    // 14 is refused on every adapter.
    const Row rows[] = {
        {0, {false, true, true, false, false}},
        {1, {true, false, false, false, false}},
        {2, {false, true, true, true, false}},
        {3, {true, false, false, false, false}},
        {4, {true, false, false, false, false}},
        {5, {false, true, true, false, false}},
        {6, {false, true, true, false, false}},
        {7, {false, true, true, false, false}},
        {8, {false, true, true, false, false}},
        {9, {false, true, true, false, false}},
        {10, {false, false, true, false, false}},
        {11, {false, false, true, false, false}},
        {12, {false, true, true, true, false}},
        {13, {false, true, true, true, false}},
        {14, {false, false, false, false, false}},
        {15, {false, true, true, false, false}},
        {16, {false, true, true, false, false}},
        {-1, {false, true, true, false, false}},
    };
    struct Column {
        pc::Adapter machine;
        int screen_code;   // 1 (-SZ) for "none"
        const char* name;
    };
    // The order must match the shows array, as one index picks both. The last column keeps a VGA
    // machine, so its refusals come from the screen code and not from missing hardware.
    const Column columns[5] = {
        {pc::Adapter::hercules, 0, "Hercules"},
        {pc::Adapter::ega, 0, "EGA"},
        {pc::Adapter::vga, 0, "VGA"},
        {pc::Adapter::cga, 0, "CGA"},
        {pc::Adapter::vga, 1, "none"},
    };
    for (int a = 0; a < 5; ++a) {
        reset_all(columns[a].machine, &host);
        settings.current_screen = int16_t(columns[a].screen_code);
        for (const Row& row : rows) {
            EXPECT_EQ(can_show(row.type) != 0, row.shows[a])
                << "type " << row.type << " on " << columns[a].name;
        }
    }
}

}  // namespace
