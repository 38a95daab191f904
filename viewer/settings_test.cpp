/*
 * Checks the option scan, the decimal parser and the directory setter by comparing the settings
 * state with expected values. Each test starts from a reset machine, reset slots and reset
 * settings, and the option tests pass their words through scan, which adds the program name.
 * Tables that need independent cases reset the settings again inside their loop, because a scan
 * builds on what is already set. The last test follows the window further, into a real file read
 * through slot 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileaccess/run_settings_state.h"
#include "fileaccess/slot.h"
#include "pc/machine.h"
#include "viewer/settings.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The settings are reset after the slots because that reset hands the window to slot 0.
    void SetUp() override {
        pc::machine_reset();
        slots_reset();
        settings_reset();
    }

    // Scans a command line given as words after the program name.
    static void scan(std::vector<const char*> words) {
        // The scan starts at index 1, so without a program name in front the first word of a test
        // would be skipped.
        words.insert(words.begin(), "nxview");
        scan_options(int(words.size()), words.data());
    }
};

TEST_F(SettingsTest, parse_decimal_adds_each_character_code_less_48_times_its_power_of_ten) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"", 0},        {"0", 0},     {"7", 7},          {"500", 500},
        {"12a", 169},   // 1 x 100 + 2 x 10 + (97 - 48): the letter is not a stop
        {"2147483647", 2147483647},
        {"4294967296", 0},   // wraps in 32 bits
        {"-5", -25},         // '-' is 45: (45 - 48) x 10 + 5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_decimal(c.text, int(std::strlen(c.text))), c.value) << c.text;
    }
    // The length decides how much is read, not the terminating zero: only "12" of "123" counts.
    EXPECT_EQ(parse_decimal("123", 2), 12);
    EXPECT_EQ(parse_decimal("123", -1), 0);
    EXPECT_EQ(parse_decimal(nullptr, 3), 0);
    // A long text only wraps; it never overflows.
    const std::string many(400, '9');
    // No value is compared here. After 32 digits the multiplier is 0, since 10 to the 32nd is a
    // multiple of 2 to the 32nd, so the remaining digits add nothing.
    parse_decimal(many.c_str(), int(many.size()));
}

TEST_F(SettingsTest, set_directory_appends_a_backslash_unless_the_name_ends_in_one_or_a_colon) {
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"c:", "c:"}, {"c:\\tmp", "c:\\tmp\\"}, {"c:\\tmp\\", "c:\\tmp\\"}, {"", ""}, {"work", "work\\"},
    };
    for (const Case& c : cases) {
        // The old text makes a cleared setting distinguishable from an untouched one: the empty
        // name must leave "", not "old\".
        char setting[directory_size] = "old\\";
        set_directory(setting, c.text);
        EXPECT_STREQ(setting, c.result) << c.text;
    }
}

TEST_F(SettingsTest, directory_too_long_for_its_setting_is_refused_and_the_setting_kept) {
    char setting[directory_size] = "old\\";
    // 78 characters plus the appended backslash and the terminator fit exactly.
    const std::string fits(78, 'a');
    set_directory(setting, fits.c_str());
    EXPECT_EQ(std::string(setting), fits + "\\");
    // These 79 characters need no backslash, so with the terminator they fill the 80 bytes
    // exactly.
    const std::string fits_with_colon = std::string(78, 'b') + ":";
    set_directory(setting, fits_with_colon.c_str());
    EXPECT_EQ(std::string(setting), fits_with_colon);

    // Puts a known short value back, so that the refusals below can be seen to leave it in place.
    set_directory(setting, "old\\");
    // With the backslash and the terminator this would take 81 bytes, one more than the setting
    // holds.
    const std::string too_long_for_backslash(79, 'c');
    set_directory(setting, too_long_for_backslash.c_str());
    EXPECT_STREQ(setting, "old\\");
    const std::string far_too_long(500, 'd');
    set_directory(setting, far_too_long.c_str());
    EXPECT_STREQ(setting, "old\\");
}

// Other tests rely on these values to show that an option had no effect, as "-SX" does with screen
// code 0.
TEST_F(SettingsTest, defaults_after_reset) {
    EXPECT_EQ(settings.requested_screen, 0);
    EXPECT_EQ(settings.current_screen, 0);
    EXPECT_STREQ(settings.program_directory, "");
    EXPECT_STREQ(settings.intermediate_directory, "");
    EXPECT_EQ(settings.window_length, 0);
    EXPECT_EQ(settings.window_offset, 0);
    EXPECT_EQ(settings.quiet, 0);
}

TEST_F(SettingsTest, window_options) {
    struct Case {
        std::vector<const char*> words;
        int32_t offset;
        int32_t length;
    };
    // The rule that offset 0 clears the length applies after all words are read. So "-L300"
    // survives standing before "-o1000", while "-O5", "-O0", "-L9" ends with offset 0 and loses
    // its 9.
    const Case cases[] = {
        {{"f.scr", "-O0", "-L500"}, 0, 0},
        {{"f.scr", "-L500"}, 0, 0},
        {{"f.scr", "-O100"}, 100, 0},
        {{"f.scr", "-O12a"}, 169, 0},
        {{"f.scr", "-L300", "-o1000"}, 1000, 300},
        {{"f.scr", "-O1000", "-L300", "-L20"}, 1000, 20},
        {{"f.scr", "-O5", "-O0", "-L9"}, 0, 0},
        {{"f.scr", "-O"}, 0, 0},
    };
    for (const Case& c : cases) {
        // Without this, an option missing from one case would keep the value of the case before.
        settings_reset();
        scan(c.words);
        EXPECT_EQ(settings.window_offset, c.offset) << c.words.back();
        EXPECT_EQ(settings.window_length, c.length) << c.words.back();
    }
}

TEST_F(SettingsTest, directory_options) {
    scan({"f.scr", "-Ic:"});
    EXPECT_STREQ(settings.intermediate_directory, "c:");
    // There is no reset between these scans: the program directory set here must still stand after
    // the next scan, which has no -E, while the bare -I there empties the intermediate directory.
    scan({"f.scr", "-Ic:\\tmp", "-ed:\\prog"});
    EXPECT_STREQ(settings.intermediate_directory, "c:\\tmp\\");
    EXPECT_STREQ(settings.program_directory, "d:\\prog\\");
    scan({"f.scr", "-I"});
    EXPECT_STREQ(settings.intermediate_directory, "");
    EXPECT_STREQ(settings.program_directory, "d:\\prog\\");
}

TEST_F(SettingsTest, screen_options) {
    struct Case {
        std::vector<const char*> words;
        int16_t code;
    };
    // The last known letter wins, and an unknown one changes nothing: "-SE" followed by "-SQ"
    // stays at 3.
    const Case cases[] = {
        {{"f.scr", "-SC"}, 4}, {{"f.scr", "-se"}, 3}, {{"f.scr", "-SH"}, 5},
        {{"f.scr", "-Sv"}, 2}, {{"f.scr", "-SZ"}, 1}, {{"f.scr", "-SX"}, 0},
        {{"f.scr", "-S"}, 0},  {{"f.scr", "-SE", "-SQ"}, 3}, {{"f.scr", "-SC", "-SH"}, 5},
        // The file name is examined for options too.
        {{"-SC", "file.scr"}, 4},
    };
    for (const Case& c : cases) {
        settings_reset();
        scan(c.words);
        EXPECT_EQ(settings.requested_screen, c.code) << c.words.back();
        EXPECT_EQ(settings.current_screen, c.code) << c.words.back();
    }
}

TEST_F(SettingsTest, quiet_flag_and_ignored_arguments) {
    // Text after -Q is ignored, a lone dash has no option letter, and X and 9 reach the scan but
    // match no case.
    scan({"f.scr", "-Qanything", "-X", "plain", "-", "-9"});
    EXPECT_EQ(settings.quiet, 1);
    EXPECT_EQ(settings.requested_screen, 0);
    EXPECT_STREQ(settings.program_directory, "");
}

TEST_F(SettingsTest, no_arguments_change_nothing) {
    const char* words[] = {"nxview"};
    scan_options(1, words);
    // A null argument list takes the early return, which still stores the window it found.
    scan_options(0, nullptr);
    EXPECT_EQ(settings.window_offset, 0);
    EXPECT_EQ(settings.quiet, 0);
}

TEST_F(SettingsTest, file_slot_0_takes_its_window_from_the_settings) {
    scan({"f.scr", "-O4", "-L3"});
    std::string dir = (std::filesystem::temp_directory_path() / "nxset-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so dir names the new directory
    // from here on.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string name = dir + "/window.dat";
    {
        FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("0123456789", f);
        std::fclose(f);
    }
    const int slot = slot_open(name.c_str(), 0);
    ASSERT_EQ(slot, 0);
    // The zero fill terminates the three bytes read, so they can be compared as a string.
    char buf[10] = {};
    // Offset 4 and length 3 leave digits 4, 5 and 6 of the file, so a request for 10 bytes gets 3.
    EXPECT_EQ(slot_read(slot, buf, 10), 3);
    EXPECT_STREQ(buf, "456");
    slot_close(slot);
    std::filesystem::remove_all(dir);
}

}  // namespace
