// The conversion run against a stand-in format program: what it is handed
// (parameter line, arguments, settings copy, the capture or its plain copy),
// the boxes and messages of its failures, and the files left afterwards.
#include <unistd.h>

#include "conversion/conversion.h"
#include "conversion/conversion_test_support.h"
#include "hosts/spawn_for_tests.h"
#include "viewer/display_select.h"
#include "viewer/view_frame.h"

namespace {

using namespace conversion_test;

// Started as the stand-in format program, the test program records and exits
// here, before any test runs.
const bool standin_checked = (run_as_standin_if_asked(), true);

class ConversionRun : public ConversionTest {
  public:
    // The DOS names the run composes: the directory setting and the name.
    std::string dos_in_intermediate(const char* name) const {
        // The name is appended with nothing between, so the setting must already end in its
        // separator; an empty setting yields the bare name.
        return std::string(settings.intermediate_directory) + name;
    }
    std::string dos_in_program(const char* name) const {
        return std::string(settings.program_directory) + name;
    }
    // The whole parameter line as the program must receive it, compared byte for byte. The path
    // comes first and the view options stand between -p0 and -t100. With both directories empty
    // and options "-v", a path P gives "P -i -e -p0 -v -t100 -b0" and CR LF.
    std::string expected_line(const std::string& handed, const char* view_options) const {
        return handed + " -i" + settings.intermediate_directory + " -e" +
               settings.program_directory + " -p0 " + view_options + " -t100 -b0\r\n";
    }
    // Splits the recorded argument block, in which a NUL ends each word. An empty argument comes
    // back as an empty string, so the count stays right; characters after the last NUL would be
    // dropped.
    std::vector<std::string> recorded_args() const {
        std::vector<std::string> args;
        std::string word;
        for (char c : recorded("args")) {
            if (c == '\0') {
                args.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        return args;
    }
    // True as soon as one of the run's own three files is still there. The result "view.dat" is
    // left out because a failed run keeps it, so tests check it separately.
    bool run_files_left() const {
        return fs::exists(in_intermediate("nxview.tmp")) ||
               fs::exists(in_intermediate("piktshot.b&w")) ||
               fs::exists(in_intermediate("tempscr.scr"));
    }
    // A work file of 80 bytes a row and 200 rows, half ink.
    fs::path small_work_file() const {
        std::string bytes = "workfile";
        // Built from a character list because a string literal would end at its first zero byte.
        // Width and height are stored low byte first: 80, 0 and 200, 0.
        bytes += std::string{char(80), 0, char(200), 0, 1};
        for (int row = 0; row < 200; ++row) {
            // 40 bytes of ones and 40 of zeros make the 80 bytes of a row; at 8 dots a byte that
            // is 640 dots, the width of the CGA screen it is shown on.
            bytes += std::string(40, char(0xFF)) + std::string(40, '\0');
        }
        const fs::path p = dir_ / "result.dat";
        write_file(p, bytes);
        return p;
    }
};

TEST_F(ConversionRun, a_256_colour_capture_on_a_cga_is_handed_over_viewed_and_cleaned_up) {
    ASSERT_TRUE(standin_checked);
    install_standin(0);
    // Record 0 is filled with 'A' and record 1 with 'B', so the copy's content tells which record
    // the run took.
    install_settings_records(2);
    setenv("NX_STANDIN_VIEW", small_work_file().c_str(), 1);
    setenv("NX_STANDIN_PROBE", "inherited", 1);
    const std::string capture = place_capture((dir_ / "pic.scr").string(), capture_256());

    EXPECT_EQ(convert_capture(capture.c_str(), detect_adapter(), view_single_image), 1);

    // The capture is of group 4 and the adapter a CGA, the one pairing that gets -h7.
    EXPECT_EQ(recorded("parameters"), expected_line(capture, "-v -w11 -h7 -o0 -r0 -s1100 -f800"));
    const std::vector<std::string> args = recorded_args();
    ASSERT_EQ(args.size(), 2u);
    // The program's own name is passed without directory or extension; the parameter file is the
    // single real argument.
    EXPECT_EQ(args[0], "qvb");
    // Appended, as g++ 12 at -O3 wrongly warns of an overlap in "@" + string.
    std::string parameter_argument = "@";
    parameter_argument += dos_in_intermediate("nxview.tmp");
    EXPECT_EQ(args[1], parameter_argument);
    EXPECT_EQ(recorded("settings"), std::string(272, 'A'));
    EXPECT_EQ(recorded("tempscr_existed"), "0");
    EXPECT_EQ(recorded("probe"), "inherited") << "the program inherits the environment";
    // The result was shown on the CGA's 640 x 200 screen, then deleted.
    EXPECT_NE(std::find(host_.modes.begin(), host_.modes.end(), 6), host_.modes.end());
    EXPECT_FALSE(fs::exists(in_intermediate("view.dat")));
    EXPECT_FALSE(run_files_left());
    // The capture itself was handed over here, not a copy, so the clean-up must not take it along.
    EXPECT_TRUE(fs::exists(capture));
}

// The machine names its display adapter to the program it starts, in place
// of any value the viewer's own environment held.
TEST_F(ConversionRun, the_format_program_is_told_the_machines_display_adapter) {
    // A value no adapter has, so that a variable merely inherited cannot pass for one the machine
    // set.
    setenv(pc::adapter_variable, "from the shell", 1);
    for (const pc::Adapter adapter :
         {pc::Adapter::vga, pc::Adapter::ega, pc::Adapter::cga, pc::Adapter::hercules}) {
        reset(adapter);
        install_standin(1);
        const std::string capture = place_capture((dir_ / "pic.scr").string(), capture_256());
        run_format_program(capture.c_str(), "-v");
        // A record left from the turn before would hold another adapter's name, so it could not
        // pass here.
        EXPECT_EQ(recorded("adapter"), pc::adapter_name(adapter));
        fs::remove(in_program("qvb.exe"));
    }
}

TEST_F(ConversionRun, view_options_by_adapter_group_and_adapter) {
    struct Case {
        int group;
        int adapter;
        const char* options;
    };
    // Group 4 is the 256-colour group. The adapter matters within it alone: -h7 on a CGA and -h11
    // on the others. Groups 0, 1 and 5 stand for the rest, which get -w0 -h0 whatever the adapter.
    const Case cases[] = {
        {4, adapter_cga, "-v -w11 -h7 -o0 -r0 -s1100 -f800"},
        {4, adapter_ega, "-v -w11 -h11 -o0 -r0 -s1100 -f800"},
        {4, adapter_vga, "-v -w11 -h11 -o0 -r0 -s1100 -f800"},
        {4, adapter_hercules, "-v -w11 -h11 -o0 -r0 -s1100 -f800"},
        {0, adapter_cga, "-v -w0 -h0 -o0 -r0 -s1100 -f800"},
        {0, adapter_ega, "-v -w0 -h0 -o0 -r0 -s1100 -f800"},
        {1, adapter_cga, "-v -w0 -h0 -o0 -r0 -s1100 -f800"},
        {5, adapter_hercules, "-v -w0 -h0 -o0 -r0 -s1100 -f800"},
    };
    for (const Case& c : cases) {
        // The longest text in the table, with -w11 and -h11, has 33 characters and needs 34 bytes
        // with its NUL, which fits the 48. The function takes the array by reference, so a buffer
        // of another size does not compile.
        char options[view_options_size];
        format_view_options(options, c.group, c.adapter);
        EXPECT_STREQ(options, c.options) << "group " << c.group << " adapter " << c.adapter;
    }
}

TEST_F(ConversionRun, a_16_colour_capture_on_an_ega_gets_the_view_options_without_a_size) {
    reset(pc::Adapter::ega);
    install_standin(1);
    install_settings_records(1);
    CaptureState state;
    capture_state_defaults(&state);
    capture_state_for_screen_type(10, &state);
    CaptureColours colours{};
    // The picture's content plays no part; the state of screen type 10, 640 x 480 in 16 colours,
    // is what decides the options.
    std::vector<uint8_t> pixels(640 * 480, 3);
    const std::string capture = place_capture(
        (dir_ / "vga.scr").string(), encode_graphics_capture(state, colours, pixels.data()));
    EXPECT_EQ(convert_capture(capture.c_str(), detect_adapter(), view_single_image), 0);
    EXPECT_EQ(recorded("parameters"), expected_line(capture, "-v -w0 -h0 -o0 -r0 -s1100 -f800"));
}

TEST_F(ConversionRun, with_empty_directories_everything_is_taken_from_the_current_directory) {
    // The current directory belongs to the whole process, so it is kept here and put back before
    // the first ASSERT, which could leave the test early and strand the tests after it.
    const fs::path before = fs::current_path();
    fs::current_path(intermediate_dir());
    settings.program_directory[0] = '\0';
    settings.intermediate_directory[0] = '\0';
    // With an empty program directory the program is looked for in the current directory, which is
    // now the intermediate one, so it is installed there.
    install_standin(1, intermediate_dir());
    const std::string capture = place_capture((dir_ / "pic.scr").string(), capture_256());
    // No settings records are installed; that is reported on the screen but does not stop the run.
    run_format_program(capture.c_str(), "-v -w11 -h7 -o0 -r0 -s1100 -f800");
    fs::current_path(before);

    const std::vector<std::string> args = recorded_args();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "qvb");
    EXPECT_EQ(args[1], "@nxview.tmp");
    EXPECT_EQ(recorded("parameters"),
              capture + " -i -e -p0 -v -w11 -h7 -o0 -r0 -s1100 -f800 -t100 -b0\r\n");
    EXPECT_FALSE(fs::exists(in_intermediate("nxview.tmp")));
}

TEST_F(ConversionRun, a_plain_capture_is_handed_over_under_its_own_path_without_a_copy) {
    install_standin(1);
    const std::vector<uint8_t> bytes = capture_256();
    const std::string capture = place_capture((dir_ / "pic.scr").string(), bytes);
    run_format_program(capture.c_str(), "-v");
    EXPECT_EQ(recorded("tempscr_existed"), "0");
    EXPECT_TRUE(recorded("capture") == as_text(bytes));
    // Matching up to " -i" proves that the path is complete and that nothing stands before it on
    // the line.
    EXPECT_TRUE(recorded("parameters").starts_with(capture + " -i"));
    EXPECT_TRUE(read_file(capture) == as_text(bytes));
}

TEST_F(ConversionRun, a_windowed_capture_is_copied_window_only_and_the_window_is_cleared) {
    install_standin(1);
    const std::vector<uint8_t> bytes = capture_256();
    // The window has to be set before the capture is placed, because placing it also reads its
    // leading records, and they start at byte 100 of the larger file.
    settings.window_offset = 100;
    settings.window_length = int32_t(bytes.size());
    const std::string capture =
        place_capture((dir_ / "big.bin").string(), place_in_window(bytes, 100, 50, 0xEE));
    EXPECT_EQ(capture_state.adapter_group, 4) << "read through the window";
    run_format_program(capture.c_str(), "-v");
    EXPECT_EQ(recorded("tempscr_existed"), "1");
    // Equal to the capture alone: none of the 0xEE filler around the window reached the copy.
    EXPECT_TRUE(recorded("capture") == as_text(bytes));
    EXPECT_TRUE(recorded("parameters").starts_with(dos_in_intermediate("tempscr.scr") + " -i"));
    // With the window still set, a later open of another file would start reading 100 bytes in.
    EXPECT_EQ(settings.window_offset, 0);
    EXPECT_EQ(settings.window_length, 0);
    EXPECT_FALSE(fs::exists(in_intermediate("tempscr.scr")));
}

TEST_F(ConversionRun, a_scrambled_capture_is_copied_descrambled) {
    install_standin(1);
    const std::vector<uint8_t> bytes = capture_256();
    const std::string capture =
        place_capture((dir_ / "secret.scr").string(), scrambled_copy(bytes));
    // Without this check a fixture that failed to read as a capture would show up below as a
    // puzzling copy error.
    ASSERT_EQ(capture_state.adapter_group, 4) << "the fixture reads as a scrambled capture";
    run_format_program(capture.c_str(), "-v");
    EXPECT_EQ(recorded("tempscr_existed"), "1");
    EXPECT_TRUE(recorded("capture") == as_text(bytes));
    EXPECT_FALSE(fs::exists(in_intermediate("tempscr.scr")));
    // Descrambling goes into the copy; the user's file stays scrambled.
    EXPECT_TRUE(read_file(capture) == as_text(scrambled_copy(bytes)));
}

// The plain copy's own file as the capture: by the copy's name, another
// spelling of it, and with a window. It is handed over as it stands and
// survives the run.
TEST_F(ConversionRun, a_capture_that_is_the_plain_copys_file_is_never_overwritten_or_deleted) {
    const std::vector<uint8_t> plain = capture_256();
    struct Case {
        const char* label;
        bool windowed;
        // A function and not a string, because the directories are known only once the fixture
        // exists. The lambdas capture nothing, so they convert to this plain pointer.
        std::string (*spelling)(const ConversionRun&);
    };
    const Case cases[] = {
        {"the copy's own name", false,
         [](const ConversionRun& t) { return t.dos_in_intermediate("tempscr.scr"); }},
        {"upper case, forward slash", false,
         [](const ConversionRun& t) { return t.intermediate_dir() + "/TEMPSCR.SCR"; }},
        {"through a dot directory", false,
         [](const ConversionRun& t) { return t.intermediate_dir() + "/./tempscr.scr"; }},
        {"windowed", true,
         [](const ConversionRun& t) { return t.dos_in_intermediate("tempscr.scr"); }},
    };
    install_standin(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reset(pc::Adapter::cga);
        // Each case stores a file that would otherwise call for a copy, being scrambled or lying
        // at offset 64 in a window. That no copy is made then follows from the file being the
        // copy's own.
        const std::string stored =
            as_text(c.windowed ? place_in_window(plain, 64, 0, 0) : scrambled_copy(plain));
        write_file(in_intermediate("tempscr.scr"), stored);
        if (c.windowed) {
            settings.window_offset = 64;
            settings.window_length = int32_t(plain.size());
        }
        const std::string name = c.spelling(*this);
        // Opened by hand because the file is already written and must be reached under this
        // spelling. Reading the leading records fills capture_state, which the run relies on; the
        // file is closed again before it is handed over.
        if (capture_open(name.c_str())) {
            read_leading_records();
        }
        capture_close();
        ASSERT_EQ(capture_state.adapter_group, 4);
        // The unwindowed cases all store the same bytes, so a record left from the turn before
        // would satisfy the check below even if the program had not been started.
        fs::remove(record_dir() / "capture");

        char handed[conversion_path_size];
        // Called directly first to see the decision by itself; the full run after it also covers
        // the clean-up, which must not delete the file as though it were a copy.
        EXPECT_EQ(make_plain_copy(handed, name.c_str()), 0);
        EXPECT_TRUE(read_file(in_intermediate("tempscr.scr")) == stored);

        run_format_program(name.c_str(), "-v");
        EXPECT_TRUE(recorded("capture") == stored) << "handed over as it stands";
        ASSERT_TRUE(fs::exists(in_intermediate("tempscr.scr")));
        EXPECT_TRUE(read_file(in_intermediate("tempscr.scr")) == stored);
    }
}

TEST_F(ConversionRun, a_leftover_plain_copy_is_replaced_by_the_new_one) {
    install_standin(1);
    write_file(in_intermediate("tempscr.scr"), "left from an earlier run");
    const std::vector<uint8_t> bytes = capture_256();
    const std::string capture =
        place_capture((dir_ / "secret.scr").string(), scrambled_copy(bytes));
    run_format_program(capture.c_str(), "-v");
    // Whole equality shows that the old text was neither kept nor added to.
    EXPECT_TRUE(recorded("capture") == as_text(bytes));
    EXPECT_FALSE(fs::exists(in_intermediate("tempscr.scr")));
}

TEST_F(ConversionRun, a_capture_path_too_long_to_hand_over_goes_as_a_plain_copy) {
    install_standin(1);
    fs::path deep = dir_;
    // Each step adds 22 characters, a "/" and a name of 21, so the directory ends up between 300
    // and 321 long. That is past the 255 characters conversion_path_size can hold beside the NUL,
    // while each single name stays short enough for the file system.
    while (deep.string().size() < 300) {
        deep /= "a_long_directory_name";
    }
    fs::create_directories(deep);
    // Neither scrambled nor windowed, so the length of the path is the one reason for a copy.
    const std::vector<uint8_t> bytes = capture_256();
    const std::string capture = place_capture((deep / "pic.scr").string(), bytes);
    ASSERT_EQ(capture_state.adapter_group, 4);
    run_format_program(capture.c_str(), "-v");
    EXPECT_TRUE(recorded("parameters").starts_with(dos_in_intermediate("tempscr.scr") + " -i"));
    EXPECT_TRUE(recorded("capture") == as_text(bytes));
    EXPECT_FALSE(fs::exists(in_intermediate("tempscr.scr")));
}

TEST_F(ConversionRun, the_run_sets_the_capture_states_format_values_and_text_flag) {
    install_standin(1);
    const std::string capture = place_capture((dir_ / "pic.scr").string(), capture_256());
    // Start values that differ from the expected 100, 0 and 0, so that fields left untouched would
    // be noticed.
    capture_state.format_t = 7;
    capture_state.format_b = 9;
    capture_state.text_flag = 5;
    run_format_program(capture.c_str(), "-v");
    EXPECT_EQ(capture_state.format_t, 100);
    EXPECT_EQ(capture_state.format_b, 0);
    EXPECT_EQ(capture_state.text_flag, 0);
    // The flag follows the capture's kind on each run: the same file now sets it to 1 after the
    // first run had set it to 0.
    capture_state.kind = capture_kind_text;
    run_format_program(capture.c_str(), "-v");
    EXPECT_EQ(capture_state.text_flag, 1);
}

TEST_F(ConversionRun, exit_code_1_brings_the_memory_box_and_nothing_is_viewed) {
    install_standin(1);
    install_settings_records(1);
    setenv("NX_STANDIN_VIEW", small_work_file().c_str(), 1);
    // A scrambled capture makes the run write its plain copy too, so the clean-up check covers all
    // three files.
    const std::string capture =
        place_capture((dir_ / "secret.scr").string(), scrambled_copy(capture_256()));
    EXPECT_EQ(convert_capture(capture.c_str(), detect_adapter(), view_single_image), 0);
    EXPECT_TRUE(host_.showed("Not enough memory to spawn the format program qvb.exe"));
    EXPECT_TRUE(host_.showed("Refer to technical documentation for instructions"));
    EXPECT_TRUE(host_.showed("Press any key to continue."));
    EXPECT_EQ(std::find(host_.modes.begin(), host_.modes.end(), 6), host_.modes.end())
        << "no viewer screen";
    EXPECT_TRUE(fs::exists(in_intermediate("view.dat"))) << "a failed run's result is left alone";
    EXPECT_FALSE(run_files_left());
}

TEST_F(ConversionRun, exit_code_1_with_the_quiet_flag_ends_the_viewer_with_status_1) {
    install_standin(1);
    install_settings_records(1);
    settings.quiet = 1;
    const std::string capture =
        place_capture((dir_ / "secret.scr").string(), scrambled_copy(capture_256()));
    // Stays -1 if the call returns normally, so a run that does not end the viewer fails the
    // check. On the emulated machine, ending the program arrives as the exception caught below.
    int status = -1;
    try {
        convert_capture(capture.c_str(), detect_adapter(), view_single_image);
    } catch (const pc::ProgramExit& exit) {
        status = exit.code;
    }
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(host_.showed("Not enough memory"));
    // Leaving the viewer at once skips the clean-up, so the parameter file, the settings copy and
    // the plain copy all remain.
    EXPECT_TRUE(fs::exists(in_intermediate("nxview.tmp")));
    EXPECT_TRUE(fs::exists(in_intermediate("piktshot.b&w")));
    EXPECT_TRUE(fs::exists(in_intermediate("tempscr.scr")));
}

TEST_F(ConversionRun, a_missing_format_program_brings_its_box_even_with_the_quiet_flag) {
    install_settings_records(1);
    settings.quiet = 1;
    const std::string capture = place_capture((dir_ / "pic.scr").string(), capture_256());
    EXPECT_EQ(convert_capture(capture.c_str(), detect_adapter(), view_single_image), 0);
    EXPECT_TRUE(host_.showed("The format program qvb.exe could not be found"));
    EXPECT_TRUE(host_.showed("Press any key to continue"));
    EXPECT_FALSE(host_.showed("Not enough memory"));
    EXPECT_FALSE(run_files_left());
}

TEST_F(ConversionRun, a_missing_settings_record_file_is_reported_and_the_run_goes_on) {
    install_standin(1);
    const std::string capture = place_capture((dir_ / "pic.scr").string(), capture_256());
    run_format_program(capture.c_str(), "-v");
    // The path as the user reads it: the directory and the name joined by one "/".
    EXPECT_TRUE(host_.showed("could not open file:  " + in_program("piktshot.&").string()));
    EXPECT_TRUE(was_recorded("parameters")) << "the program was started all the same";
    EXPECT_FALSE(was_recorded("settings"));
}

TEST_F(ConversionRun, a_short_settings_record_file_is_reported_and_no_copy_is_made) {
    install_standin(1);
    // No whole record and 271 further bytes: one byte short of the 272 that record 0 needs.
    install_settings_records(0, 271);
    const std::string capture = place_capture((dir_ / "pic.scr").string(), capture_256());
    run_format_program(capture.c_str(), "-v");
    EXPECT_TRUE(host_.showed("trouble reading file piktshot.&"));
    EXPECT_TRUE(was_recorded("parameters"));
    EXPECT_FALSE(was_recorded("settings"));
}

TEST_F(ConversionRun, copy_settings_record_copies_the_numbered_record) {
    // The records are numbered from 0: 'A', 'B' and 'C' are 0, 1 and 2. Record 1 starts at byte
    // 272, and number 3 is the first beyond the end.
    install_settings_records(3);
    copy_settings_record(1);
    EXPECT_EQ(read_file(in_intermediate("piktshot.b&w")), std::string(272, 'B'));
    // Removed so that the last check tells whether the failing call creates a file, not whether
    // the first one did.
    fs::remove(in_intermediate("piktshot.b&w"));
    copy_settings_record(3);
    EXPECT_TRUE(host_.showed("trouble reading file piktshot.&"));
    EXPECT_FALSE(fs::exists(in_intermediate("piktshot.b&w")));
}

TEST_F(ConversionRun, a_parameter_file_that_cannot_be_created_stops_the_run_before_the_start) {
    // Exit code 0 is chosen so that the 0 returned below can come only from the run having stopped
    // early.
    install_standin(0);
    set_directory(settings.intermediate_directory, (dir_ / "missing").c_str());
    const std::string capture = place_capture((dir_ / "pic.scr").string(), capture_256());
    EXPECT_EQ(convert_capture(capture.c_str(), detect_adapter(), view_single_image), 0);
    EXPECT_NE(host_.console_text.find("could not create parameter file:" +
                                      (dir_ / "missing" / "nxview.tmp").string() + "\r\n"),
              std::string::npos)
        << host_.console_text;
    EXPECT_FALSE(was_recorded("args")) << "the format program was not started";
}

// A run of nxview keeps its files in a directory of its own inside the
// intermediate directory, and hands that directory to the format program
// where the parameter line and its argument name the intermediate directory.
TEST_F(ConversionRun, nxview_hands_the_format_program_the_runs_own_directory) {
    install_standin(0);
    install_settings_records(1);
    // The variable has to pass through two starts: nxview inherits it from the test, and the
    // format program inherits it from nxview.
    setenv("NX_STANDIN_VIEW", small_work_file().c_str(), 1);
    write_file(dir_ / "secret.scr", as_text(scrambled_copy(capture_256())));
    const pc::ProgramRun r = pc::run_program_file(
        NX_BIN_DIR "/nxview",
        {"--adapter=cga", "--keys=Return", "--screenshot=" + (dir_ / "shot%d.png").string(),
         (dir_ / "secret.scr").string(), "-E" + program_dir(), "-I" + intermediate_dir()},
        dir_.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> args = recorded_args();
    ASSERT_EQ(args.size(), 2u);
    ASSERT_EQ(args[1].rfind("@" + intermediate_dir() + "\\", 0), 0u) << args[1];
    // Skips the "@" and takes the intermediate directory plus 10 characters: a backslash, a
    // directory name of eight and the closing backslash. The next check fails if the name has
    // another length.
    const std::string run_dir = args[1].substr(1, intermediate_dir().size() + 10);
    EXPECT_EQ(run_dir.back(), '\\') << run_dir;
    EXPECT_EQ(args[1], "@" + run_dir + "nxview.tmp");
    EXPECT_EQ(recorded("parameters"), run_dir + "tempscr.scr -i" + run_dir + " -e" + program_dir() +
                                          "\\ -p0 -v -w11 -h7 -o0 -r0 -s1100 -f800 -t100 -b0\r\n");
    EXPECT_EQ(recorded("tempscr_existed"), "1");
    EXPECT_TRUE(fs::exists(dir_ / "shot1.png")) << "its view.dat was shown";
    // Empty means that the run's directory itself was removed, not just the files in it.
    EXPECT_TRUE(fs::is_empty(intermediate_dir())) << "the run's directory went with it";
}

TEST_F(ConversionRun, nxview_with_q_ends_with_status_1_when_the_program_fails_else_shows_the_box) {
    install_standin(1);
    install_settings_records(1);
    write_file(dir_ / "secret.scr", as_text(scrambled_copy(capture_256())));
    // The turn without -Q comes first, so the box1.txt it reads is its own and not one written by
    // the quiet turn.
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "-Q" : "without -Q");
        std::vector<std::string> args = {"--adapter=cga",
                                         "--keys=Return",
                                         "--screenshot=" + (dir_ / "box%d.txt").string(),
                                         (dir_ / "secret.scr").string(),
                                         "-E" + program_dir(),
                                         "-I" + intermediate_dir()};
        if (quiet) {
            args.push_back("-Q");
        }
        // Both turns record the same "1", so the old record must go before each start for the
        // check to speak of this turn.
        fs::remove(record_dir() / "tempscr_existed");
        const pc::ProgramRun r = pc::run_program_file(NX_BIN_DIR "/nxview", args, dir_.string());
        EXPECT_EQ(r.status, quiet ? 1 : 0) << r.err;
        // The run's files lay in its own directory, which went with the run
        // even when -Q ended it at once: nothing is left.
        EXPECT_TRUE(fs::is_empty(intermediate_dir())) << "something was left behind";
        EXPECT_EQ(recorded("tempscr_existed"), "1") << "the program was handed a plain copy";
        if (!quiet) {
            EXPECT_NE(read_file(dir_ / "box1.txt")
                          .find("Not enough memory to spawn the format "
                                "program qvb.exe"),
                      std::string::npos);
        }
    }
}

} // namespace
