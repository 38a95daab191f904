// The keyboard queue's trace: every key as it enters the queue and as the
// program takes it, a key the full queue drops as dropped; the queue itself
// keeps its order and each key's shift flags.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace {

using namespace pc;

class KeyboardTrace : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/keyboard_test_XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
        machine_reset();
        set_trace_file(path_);
    }
    void TearDown() override {
        set_trace_file("");
        std::remove(path_.c_str());
    }

    std::vector<std::string> lines() const {
        std::ifstream in(path_);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    }

    std::string path_;
};

TEST_F(KeyboardTrace, each_key_is_traced_as_it_is_typed_and_again_as_the_program_takes_it) {
    key_push(Key{0, 0x50, 0});
    key_push(Key{0, 0x48, 0x02});
    key_push(Key{13, 0x1C, 0});
    EXPECT_EQ(key_peek().scan, 0x50); // looking takes nothing
    EXPECT_EQ(key_pop().scan, 0x50);
    EXPECT_EQ(key_shift_state(), 0x02); // the flags of the key now at the head
    EXPECT_EQ(key_pop().scan, 0x48);
    EXPECT_EQ(key_pop().ch, 13);
    EXPECT_EQ(key_pop().scan, 0); // nothing left: no key, and no line
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "key typed ch=0x00 scan=0x50 shift=0x00",
                           "key typed ch=0x00 scan=0x48 shift=0x02",
                           "key typed ch=0x0D scan=0x1C shift=0x00",
                           "key delivered ch=0x00 scan=0x50 shift=0x00",
                           "key delivered ch=0x00 scan=0x48 shift=0x02",
                           "key delivered ch=0x0D scan=0x1C shift=0x00",
                       }));
}

TEST_F(KeyboardTrace, a_key_the_full_queue_cannot_take_is_traced_as_dropped) {
    unsigned taken = 0;
    while (taken < 1000) {
        key_push(Key{'a', 0x1E, 0});
        ++taken;
        if (lines().back().rfind("key dropped", 0) == 0) break;
    }
    ASSERT_LT(taken, 1000u);
    EXPECT_EQ(lines().back(), "key dropped (queue full) ch=0x61 scan=0x1E shift=0x00");
    for (unsigned i = 0; i + 1 < taken; ++i)
        EXPECT_EQ(key_pop().ch, 'a');
    EXPECT_FALSE(key_available());
}

} // namespace
