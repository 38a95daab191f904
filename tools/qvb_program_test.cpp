// The built format program as nxview starts it: "qvb.exe @FILE" beside
// nxview with its piktshot.&, its exit codes and messages, and a view file
// that is either written whole or not at all.
#include <gtest/gtest.h>

#include "hosts/spawn_for_tests.h"
#include "tools/qvb_settings.h"
#include "tools/qvb_test_support.h"

namespace {

using namespace qvb_test;

class QvbProgram : public QvbTest {
  public:
    void SetUp() override {
        QvbTest::SetUp();
        fs::create_directories(dir_ / "out");
    }
    pc::ProgramRun qvb(const std::vector<std::string>& args) {
        return pc::run_program_file(NX_BIN_DIR "/qvb.exe", args, (dir_ / "out").string());
    }
    std::string capture_path() const { return at("c.scr").string(); }
};

TEST_F(QvbProgram, the_build_installs_it_beside_nxview_with_its_settings_records) {
    ASSERT_TRUE(fs::exists(NX_BIN_DIR "/qvb.exe"));
    const std::string records = read_file(NX_BIN_DIR "/piktshot.&");
    EXPECT_TRUE(records == [] {
        const std::vector<uint8_t> f = default_settings_file();
        return std::string(f.begin(), f.end());
    }());
}

TEST_F(QvbProgram, a_good_capture_gives_view_dat_and_exit_code_0) {
    write_file(at("c.scr"), grey_capture_256(test_picture));
    const pc::ProgramRun r = qvb({parameters(capture_path(), cga_options)});
    EXPECT_EQ(r.status, 0) << r.err;
    View v;
    ASSERT_TRUE(read_view(at("view.dat"), &v));
    EXPECT_EQ(v.bytes_per_row, 80);
    EXPECT_EQ(v.rows, 200);
    EXPECT_FALSE(fs::exists(at("qvbview.tmp")));
}

// Started by the emulated PC, the program finds the adapter in NX_ADAPTER
// and makes the view for the viewer's screen there; started from a shell,
// without it, the codes size the view (640 x 200 for the CGA options).
TEST_F(QvbProgram, the_adapter_in_the_environment_sizes_the_view) {
    write_file(at("c.scr"), grey_capture_256(test_picture));
    struct Case {
        const char* variable;
        int bytes_per_row, rows;
    };
    const Case cases[] = {
        {"NX_ADAPTER=hercules", 86, 329}, {"NX_ADAPTER=cga", 73, 181}, {nullptr, 80, 200}};
    for (const Case& c : cases) {
        const std::string label = c.variable != nullptr ? c.variable : "none";
        std::vector<std::string> entries;
        for (char** e = environ; *e != nullptr; ++e) {
            if (!std::string(*e).starts_with("NX_ADAPTER=")) entries.push_back(*e);
        }
        if (c.variable != nullptr) entries.push_back(c.variable);
        std::vector<char*> envp;
        for (std::string& e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const pc::ProgramRun r =
            pc::run_program_file(NX_BIN_DIR "/qvb.exe", {parameters(capture_path(), cga_options)},
                                 (dir_ / "out").string(), envp.data());
        EXPECT_EQ(r.status, 0) << label << ": " << r.err;
        View v;
        ASSERT_TRUE(read_view(at("view.dat"), &v)) << label;
        EXPECT_EQ(v.bytes_per_row, c.bytes_per_row) << label;
        EXPECT_EQ(v.rows, c.rows) << label;
    }
}

// A damaged capture ends with a non-zero code and a message; a view.dat of
// an earlier run is left as it was, and no temporary file stays behind.
TEST_F(QvbProgram, a_damaged_capture_ends_with_a_message_and_no_view_file) {
    const std::vector<uint8_t> good = grey_capture_256(test_picture);
    struct Case {
        const char* label;
        std::string bytes;
        const char* message;
    };
    // Record 500 of the stream (a row record well inside the picture) given
    // a type no capture has.
    std::string unknown(good.begin(), good.end());
    size_t offset = 0;
    for (int record = 0; record < 500; ++record) {
        offset += 4 + (uint8_t(unknown[offset + 2]) | (uint8_t(unknown[offset + 3]) << 8));
    }
    unknown[offset] = 99;
    const Case cases[] = {
        {"cut in the middle", std::string(good.begin(), good.begin() + long(good.size()) / 3),
         "ends early"},
        {"a record of an unknown type", unknown, "could not understand record"},
        {"not a capture", std::string(5000, '\x42'), "not a capture file"},
        {"empty", std::string(), "not a capture file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(at("c.scr"), c.bytes);
        write_file(at("view.dat"), "an earlier view");
        const pc::ProgramRun r = qvb({parameters(capture_path(), cga_options)});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("qvb: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(read_file(at("view.dat")) == "an earlier view");
        EXPECT_FALSE(fs::exists(at("qvbview.tmp")));
    }
}

TEST_F(QvbProgram, a_view_file_that_cannot_be_put_in_place_is_not_left_half_written) {
    write_file(at("c.scr"), grey_capture_256(test_picture));
    // The temporary name taken by a directory: the view cannot be written.
    fs::create_directory(at("qvbview.tmp"));
    pc::ProgramRun r = qvb({parameters(capture_path(), cga_options)});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("cannot create"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(at("view.dat")));
    fs::remove(at("qvbview.tmp"));
    // view.dat taken by a directory: the finished view cannot replace it.
    fs::create_directories(at("view.dat") / "inside");
    r = qvb({parameters(capture_path(), cga_options)});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("cannot rename"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(at("qvbview.tmp")));
    EXPECT_TRUE(fs::is_directory(at("view.dat")));
}

TEST_F(QvbProgram, bad_command_lines_and_parameter_files_end_with_exit_code_2) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    write_file(at("bad.tmp"), "just some words\r\n");
    const Case cases[] = {
        {{}, "usage"},
        {{"c.scr"}, "usage"},
        {{"--frobnicate"}, "usage"},
        {{parameter_argument(at("missing.tmp").string())}, "cannot open the parameter file"},
        {{parameter_argument(at("bad.tmp").string())}, "does not read as"},
    };
    for (const Case& c : cases) {
        const pc::ProgramRun r = qvb(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(at("view.dat")));
    }
}

TEST_F(QvbProgram, help_and_version) {
    pc::ProgramRun r = qvb({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: qvb @PARAMETER-FILE"), std::string::npos) << r.out;
    r = qvb({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("qvb ", 0), 0u) << r.out;
}

} // namespace
