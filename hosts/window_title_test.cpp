/*
 * Runs window_title over a table of argument lists and compares each whole title. title_of turns a
 * list of words into the null-ended pointer array that window_title walks, while the test itself
 * cuts the directories from the program's name, since window_title puts that name into the title
 * exactly as given.
 */
#include "hosts/window_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string title_of(const char* program, std::vector<std::string> words) {
    std::vector<char*> args;
    // The loop takes references, because pointers into copies would dangle; words outlives the
    // call and window_title returns a string of its own.
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    return pc::window_title(program, args.data());
}

TEST(WindowTitle, names_the_program_and_the_file_it_shows) {
    const struct {
        std::vector<std::string> args;
        const char* title;
    } cases[] = {
        {{"nxview", "fax.dcx"}, "nxview \u2014 fax.dcx"},
        {{"/usr/bin/nxview", "/home/a/scans/fax.dcx", "-SV"}, "nxview \u2014 fax.dcx"},
        {{"nxview", "-SV", "pic.scr"}, "nxview \u2014 pic.scr"},
        {{"hotkey", "-i/tmp/cfg"}, "hotkey"},
        {{"nxview"}, "nxview"},
        {{"nxview", ""}, "nxview"},
        {{"nxview", "dir/"}, "nxview \u2014 dir/"},
        {{"nxview", "fa\xC3\xA7\xC3\xA3o.dcx"}, "nxview \u2014 fa\u00e7\u00e3o.dcx"},
        // Not UTF-8, a control character, an overlong slash, a cut character.
        {{"nxview", "a\xFF"
                    "b\x1b"
                    "c\xC0\xAF"
                    "d\xE2\x80"},
         "nxview \u2014 a\uFFFDb\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        std::string program = c.args[0].substr(c.args[0].rfind('/') + 1);
        EXPECT_EQ(title_of(program.c_str(), c.args), c.title);
    }
}

}  // namespace
