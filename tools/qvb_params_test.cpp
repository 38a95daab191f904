// The format program's parameter line and settings records.
#include <gtest/gtest.h>

#include "tools/qvb_params.h"
#include "tools/qvb_settings.h"

namespace {

// Answers no for every path, so an ambiguous line stays ambiguous whatever lies on the disk.
const QvbExists nothing_exists = [](const std::string&) { return false; };

// For lines that must parse. A refusal is recorded with its message and the defaults come back;
// EXPECT is used because ASSERT needs a function that returns void.
QvbOptions parsed(const std::string& line, const QvbExists& exists = nothing_exists) {
    QvbOptions o;
    std::string error;
    EXPECT_TRUE(parse_parameter_line(line, exists, &o, &error)) << error;
    return o;
}

TEST(QvbParameters, the_viewers_line_gives_every_field) {
    const QvbOptions o =
        parsed("C:\\pics\\a.scr -iC:\\tmp\\ -eC:\\qvb\\ -p0 -v -w11 -h7 -o0 -r0 -s1100 -f800 "
               "-t100 -b0\r\n");
    EXPECT_EQ(o.capture, "C:\\pics\\a.scr");
    EXPECT_EQ(o.intermediate, "C:\\tmp\\");
    EXPECT_EQ(o.program, "C:\\qvb\\");
    EXPECT_TRUE(o.view);
    EXPECT_EQ(o.record, 0);
    EXPECT_EQ(o.width_code, 11);
    EXPECT_EQ(o.height_code, 7);
    EXPECT_EQ(o.page_height, 1100);
    EXPECT_EQ(o.page_width, 800);
    EXPECT_EQ(o.contrast, 100);
    EXPECT_EQ(o.brightness, 0);
}

TEST(QvbParameters, paths_with_blanks_and_empty_directories_come_through_whole) {
    // Blanks in the capture and in a directory must survive, and the bare -e must end the scan for
    // options. In -b-20 the second minus is the sign of the number.
    QvbOptions o = parsed("/home/u/my pictures/shot 1.scr -i/tmp/work dir\\ -e -p2 -v -w0 -h0 "
                          "-o1 -r3 -s0 -f0 -t150 -b-20\r\n");
    EXPECT_EQ(o.capture, "/home/u/my pictures/shot 1.scr");
    EXPECT_EQ(o.intermediate, "/tmp/work dir\\");
    EXPECT_EQ(o.program, "");
    EXPECT_EQ(o.record, 2);
    EXPECT_EQ(o.negative, 1);
    EXPECT_EQ(o.turns, 3);
    EXPECT_EQ(o.contrast, 150);
    EXPECT_EQ(o.brightness, -20);
    // Here the -i and -e marks touch, which gives two empty directories rather than a refusal.
    o = parsed("a.scr -i -e -v");
    EXPECT_EQ(o.capture, "a.scr");
    EXPECT_EQ(o.intermediate, "");
    EXPECT_EQ(o.program, "");
}

TEST(QvbParameters, only_the_closing_line_end_is_dropped) {
    // The CR LF inside the name belongs to the capture; the next line ends in a bare LF, which is
    // dropped as well.
    EXPECT_EQ(parsed("odd\r\nname.scr -i -e -v\r\n").capture, "odd\r\nname.scr");
    EXPECT_EQ(parsed("b.scr -ix:\\ -e -v\n").intermediate, "x:\\");
}

TEST(QvbParameters, a_line_that_splits_two_ways_is_refused_unless_one_capture_exists) {
    // "a -ib\ -ec\" could be the capture, or "a" with the directories
    // "b\ -ec\" and so on.
    const std::string line = "a -ib\\ -ec\\ -id\\ -ee\\ -v\r\n";
    QvbOptions o;
    std::string error;
    EXPECT_FALSE(parse_parameter_line(line, nothing_exists, &o, &error));
    EXPECT_NE(error.find("more than one way"), std::string::npos) << error;
    // Just one of the three splits has this capture, so it wins. Had only "a" existed, two splits
    // would remain and the line would still be refused.
    const QvbExists only_long = [](const std::string& p) { return p == "a -ib\\ -ec\\"; };
    o = parsed(line, only_long);
    EXPECT_EQ(o.capture, "a -ib\\ -ec\\");
    EXPECT_EQ(o.intermediate, "d\\");
    EXPECT_EQ(o.program, "e\\");
}

TEST(QvbParameters, bad_lines_are_refused_with_a_message) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each message is a piece the error must contain. The lines reach different checks: -w5 and
    // -h8 lie inside their ranges but name no size, -r4 is out of range, -s5 is too small a page
    // bound, and "-inot/ended" lacks the closing separator.
    const Case cases[] = {
        {"a.scr -i -e -w11 -h7", "-v"},
        {"a.scr -i -e -v -w5", "-w5"},
        {"a.scr -i -e -v -h8", "-h8"},
        {"a.scr -i -e -v -r4", "-r4"},
        {"a.scr -i -e -v -t2000", "-t2000"},
        {"a.scr -i -e -v -b-101", "-b-101"},
        {"a.scr -i -e -v -s5", "-s or -f"},
        {"a.scr -v -w0", "does not read as"},
        {"a.scr -inot/ended -e -v", "does not read as"},
        {"", "does not read as"},
    };
    for (const Case& c : cases) {
        QvbOptions o;
        std::string error;
        EXPECT_FALSE(parse_parameter_line(c.line, nothing_exists, &o, &error)) << c.line;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.line << ": " << error;
    }
}

TEST(QvbParameters, of_repeated_options_the_last_counts) {
    // The scan runs from the right, so it meets -t70 first and skips -t50.
    EXPECT_EQ(parsed("a.scr -i -e -v -t50 -t70").contrast, 70);
}

TEST(QvbSettingsRecord, a_record_reads_back_as_written) {
    QvbSettings s;
    s.dither = dither_atkinson;
    s.serpentine = false;
    s.contrast = 250;
    s.threshold = 90;
    s.brightness = -30;
    s.name = "mine";
    const std::vector<uint8_t> bytes = encode_settings_record(s);
    // The record has a fixed size, whatever the length of the name, and opens with its 8-character
    // tag.
    ASSERT_EQ(bytes.size(), 272u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "qvbset01");
    QvbSettings back;
    std::string error;
    ASSERT_TRUE(decode_settings_record(bytes, &back, &error)) << error;
    EXPECT_EQ(back.dither, dither_atkinson);
    EXPECT_FALSE(back.serpentine);
    EXPECT_EQ(back.contrast, 250);
    EXPECT_EQ(back.threshold, 90);
    EXPECT_EQ(back.brightness, -30);
    EXPECT_EQ(back.name, "mine");
}

TEST(QvbSettingsRecord, records_not_of_this_format_are_refused) {
    const std::vector<uint8_t> good = encode_settings_record(QvbSettings());
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 271)); // short
    bad.push_back(std::vector<uint8_t>(272, 'A'));                         // no tag
    std::vector<uint8_t> method = good;
    // This copy and the next each change one byte of the good record, so length and tag still fit
    // and the refusal must come from the value: 3 at byte 8, then 0 at byte 12.
    method[8] = 3;
    bad.push_back(method);
    std::vector<uint8_t> threshold = good;
    threshold[12] = 0;
    bad.push_back(threshold);
    for (const std::vector<uint8_t>& bytes : bad) {
        QvbSettings s;
        std::string error;
        EXPECT_FALSE(decode_settings_record(bytes, &s, &error));
        // A refusal without a message would fail here too.
        EXPECT_FALSE(error.empty());
    }
}

TEST(QvbSettingsRecord, the_installed_file_holds_three_records_the_first_standard) {
    const std::vector<uint8_t> file = default_settings_file();
    // Records lie end to end, so the third starts at byte 2 x 272 = 544.
    ASSERT_EQ(file.size(), 3u * 272u);
    QvbSettings s;
    std::string error;
    ASSERT_TRUE(
        decode_settings_record(std::vector<uint8_t>(file.begin(), file.begin() + 272), &s, &error));
    EXPECT_EQ(s.dither, dither_floyd_steinberg);
    EXPECT_EQ(s.name, "standard");
    ASSERT_TRUE(
        decode_settings_record(std::vector<uint8_t>(file.begin() + 544, file.end()), &s, &error));
    // s still held the first record's dither before this decode, so dither_none must have come
    // from the third record.
    EXPECT_EQ(s.dither, dither_none);
}

} // namespace
