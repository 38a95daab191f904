/*
 * Checks fault plans first as text, through the parser and back, and then in force, through the
 * DOS file services on real files in a temporary directory. A test parses its plan into a machine
 * configuration and resets the machine with it, which starts the counts from zero. It then makes
 * service calls and compares their results, the record of fired faults and the bytes on the host.
 * Because a plan names the n-th operation, adding or moving a service call in a test changes which
 * one fails.
 */
#include "pc/dos_faults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

class DosFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards
        // it holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "nxfaults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Files are prepared and checked through host streams, which the fault plan does not
        // count.
        write("a.dat", "0123456789");
    }
    void TearDown() override {
        // A reset without a configuration has an empty plan, so no fault carries over into the
        // next test.
        pc::machine_reset();
        fs::remove_all(dir_);
    }

    void plan(const std::string& text) {
        pc::MachineConfig config;
        std::string error;
        ASSERT_TRUE(pc::parse_fault_plan(text, &config.faults, &error)) << error;
        pc::machine_reset(config);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int open(const std::string& name) const { return pc::dos_open(path(name).c_str(), 0); }
    int create(const std::string& name) const { return pc::dos_create(path(name).c_str()); }

    std::string dir_;
};

TEST(FaultPlanText, plans_are_read_with_the_error_each_kind_fails_with_by_default) {
    struct Case {
        const char* text;
        const char* read_as;
    };
    // read_as is the full form, with each default error spelled out. The last case names errors
    // that differ from the defaults, and these must survive.
    const Case cases[] = {
        {"", ""},
        {"write:3", "write:3:full"},
        {"create:1", "create:1:full"},
        {"open:2,delete:1,rename:4", "open:2:missing,delete:1:missing,rename:4:missing"},
        {"read:1,seek:7,close:9,any:40",
         "read:1:device,seek:7:device,close:9:device,any:40:device"},
        {"any:5:full,open:1:device,write:2:missing", "any:5:full,open:1:device,write:2:missing"},
    };
    for (const Case& c : cases) {
        pc::FaultPlan plan;
        std::string error;
        ASSERT_TRUE(pc::parse_fault_plan(c.text, &plan, &error)) << c.text << ": " << error;
        EXPECT_EQ(pc::fault_plan_text(plan), c.read_as);
        EXPECT_EQ(plan.empty(), c.text[0] == '\0');
    }
}

TEST(FaultPlanText, what_is_no_plan_is_refused_with_a_reason) {
    // The cases cover a missing, empty, zero or non-numeric count, an unknown kind or error, full
    // on a kind it cannot fail, an empty last entry, and five entries where four fit.
    for (const char* text :
         {"write", "write:", "write:0", "write:x", "format:1", "read:1:full", "seek:2:full",
          "open:1:gone", "write:1,", "open:1,open:2,open:3,open:4,open:5"}) {
        pc::FaultPlan plan;
        std::string error;
        EXPECT_FALSE(pc::parse_fault_plan(text, &plan, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST_F(DosFaults, the_nth_open_fails_and_the_others_succeed) {
    plan("open:2");
    const int first = open("a.dat");
    EXPECT_GE(first, 0);
    EXPECT_EQ(open("a.dat"), -1);
    const int third = open("a.dat");
    EXPECT_GE(third, 0);
    ASSERT_EQ(pc::faults_fired(), 1u);
    EXPECT_EQ(pc::fault_fired(0).op, pc::FaultOp::open);
    EXPECT_EQ(pc::fault_fired(0).error, pc::FaultError::missing);
    EXPECT_EQ(std::string(pc::fault_fired(0).path), path("a.dat"));
    pc::dos_close(first);
    pc::dos_close(third);
}

TEST_F(DosFaults, each_handle_operation_fails_with_its_failure_value) {
    // Each entry counts its own kind, so the first read, seek and close fail and the second read
    // and seek succeed.
    plan("read:1,seek:1:missing,close:1");
    const int h = open("a.dat");
    ASSERT_GE(h, 0);
    char bytes[4];
    EXPECT_EQ(pc::dos_read(h, bytes, 4), -1);
    // The refused read never reached the host file, so this one still starts at the beginning and
    // gets all 4 bytes.
    EXPECT_EQ(pc::dos_read(h, bytes, 4), 4);
    int32_t position = 2;
    EXPECT_EQ(pc::dos_seek(h, 0, &position), 6);  // invalid handle
    EXPECT_EQ(position, -1);
    // The failed seek left -1 here, which would itself be refused as a position before the start.
    position = 2;
    EXPECT_EQ(pc::dos_seek(h, 0, &position), 0);
    EXPECT_EQ(position, 2);
    // A failing close frees the handle all the same.
    EXPECT_EQ(pc::dos_close(h), -1);
    // This fails for another reason than the first: the table slot is already empty, so the plan
    // is not asked and the fired count stays at 3.
    EXPECT_EQ(pc::dos_close(h), -1);
    EXPECT_EQ(pc::faults_fired(), 3u);
    const std::string fd_path = pc::fault_fired(0).path;
    // A path found through the descriptor has its links resolved, so it is compared with the
    // canonical path and not with the name that was opened.
    EXPECT_EQ(fd_path, fs::canonical(path("a.dat")).string());
}

TEST_F(DosFaults, a_full_disk_writes_half_a_write_and_then_nothing) {
    plan("write:2");
    const int h = create("b.dat");
    ASSERT_GE(h, 0);
    EXPECT_EQ(pc::dos_write(h, "abcd", 4), 4);
    // Half of 6 is 3, so "efg" follows "abcd" in the file.
    EXPECT_EQ(pc::dos_write(h, "efghij", 6), 3);
    EXPECT_TRUE(pc::dos_disk_full());
    // The entry is spent by now; the flag it left makes this write return 0, not -1.
    EXPECT_EQ(pc::dos_write(h, "klm", 3), 0);
    EXPECT_EQ(pc::dos_close(h), 0);
    EXPECT_EQ(read("b.dat"), "abcdefg");
}

TEST_F(DosFaults, a_failing_device_refuses_a_write_and_the_disk_stays_usable) {
    plan("write:1:device");
    const int h = create("b.dat");
    ASSERT_GE(h, 0);
    EXPECT_EQ(pc::dos_write(h, "abcd", 4), -1);
    EXPECT_FALSE(pc::dos_disk_full());
    // The refused write put no bytes in the file, so "ef" is all it holds.
    EXPECT_EQ(pc::dos_write(h, "ef", 2), 2);
    pc::dos_close(h);
    EXPECT_EQ(read("b.dat"), "ef");
}

TEST_F(DosFaults, a_failing_create_makes_no_file_and_a_failing_delete_or_rename_keeps_it) {
    plan("create:1,delete:1,rename:1");
    EXPECT_EQ(create("b.dat"), -1);
    EXPECT_FALSE(fs::exists(path("b.dat")));
    EXPECT_FALSE(pc::dos_delete(path("a.dat").c_str()));
    EXPECT_FALSE(pc::dos_rename(path("a.dat").c_str(), path("c.dat").c_str()));
    EXPECT_EQ(read("a.dat"), "0123456789");
    EXPECT_FALSE(fs::exists(path("c.dat")));
    // Both entries were used up by the failures above, so the same calls now go through to the
    // host.
    EXPECT_TRUE(pc::dos_rename(path("a.dat").c_str(), path("c.dat").c_str()));
    EXPECT_TRUE(pc::dos_delete(path("c.dat").c_str()));
}

TEST_F(DosFaults, any_counts_every_operation_and_any_full_only_creates_and_writes) {
    plan("any:3");
    int h = open("a.dat");  // 1
    char bytes[2];
    EXPECT_EQ(pc::dos_read(h, bytes, 2), 2);  // 2
    int32_t position = 0;
    EXPECT_NE(pc::dos_seek(h, 1, &position), 0);  // 3
    pc::dos_close(h);

    // The new plan comes with a machine reset, so counting starts again. The open, read and close
    // that follow are not counted, which makes the create 1 and the write 2.
    plan("any:2:full");
    h = open("a.dat");
    EXPECT_EQ(pc::dos_read(h, bytes, 2), 2);
    pc::dos_close(h);
    const int w = create("b.dat");  // 1
    ASSERT_GE(w, 0);
    EXPECT_EQ(pc::dos_write(w, "wxyz", 4), 2);  // 2
    pc::dos_close(w);
    EXPECT_EQ(read("b.dat"), "wx");
}

TEST_F(DosFaults, a_machine_reset_starts_the_count_again_and_no_plan_fails_nothing) {
    plan("open:1");
    EXPECT_EQ(open("a.dat"), -1);
    // Resetting with the current configuration puts the same plan back with fresh counts, so the
    // first open fails again. The record is cleared too, hence one fired fault and not two.
    pc::machine_reset(pc::machine_config());
    EXPECT_EQ(open("a.dat"), -1);
    EXPECT_EQ(pc::faults_fired(), 1u);
    pc::machine_reset();
    const int h = open("a.dat");
    EXPECT_GE(h, 0);
    EXPECT_EQ(pc::faults_fired(), 0u);
    pc::dos_close(h);
}

}  // namespace
