/*
 * Checks how pc::parse_host_options splits a command line between the host and the program, and
 * how pc::choose_display settles on a display. The parsing tests go through parse(), which builds
 * an argv, runs the parser and hands back its verdict, the options, the error text and the
 * program's remaining words. The display test calls choose_display directly with a table of
 * surroundings, so its result does not depend on where the test runs.
 */
#include "hosts/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses a command line given as words; argv[0] is "prog".
struct Parsed {
    bool ok = false;
    pc::HostOptions options;
    std::string error;
    std::vector<std::string> args;   // what the program sees after argv[0]
};

// Takes the words by value so that "prog" can be put in front. The checks inside are EXPECT_
// because the ASSERT_ macros can't be used in a function that returns a value. They run only on
// success, so a refused command line reaches the caller with args empty.
Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    // These pointers go into the strings of words, so the insertion has to come first and words
    // must not change afterwards.
    for (std::string& w : words) argv.push_back(w.data());
    Parsed p;
    p.ok = pc::parse_host_options(int(argv.size()), argv.data(), &p.options, &p.error);
    if (p.ok) {
        EXPECT_EQ(p.options.args.back(), nullptr);
        EXPECT_STREQ(p.options.args.front(), "prog");
        // Skips "prog" at the front and the null at the end: with just those two entries the loop
        // does not run. The words are copied into strings here, while the array they came from is
        // still alive.
        for (size_t i = 1; i + 1 < p.options.args.size(); ++i) p.args.push_back(p.options.args[i]);
    }
    return p;
}

// Host options are recognised on both sides of the program's own words, and "-S2", with its single
// dash, is left to the program.
TEST(HostOptions, host_options_are_taken_out_and_the_program_keeps_its_own_words) {
    Parsed p = parse({"--display=headless", "pic.scr", "-S2", "--adapter=cga", "--memory=256",
                      "--keys=Down,Esc", "--screenshot=out.txt", "--trace=t.log"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.args, (std::vector<std::string>{"pic.scr", "-S2"}));
    EXPECT_EQ(p.options.display, pc::Display::headless);
    EXPECT_EQ(p.options.machine.adapter, pc::Adapter::cga);
    EXPECT_EQ(p.options.machine.memory_kb, 256u);
    ASSERT_EQ(p.options.keys.size(), 2u);
    EXPECT_EQ(p.options.keys[1].key.ch, 27);
    EXPECT_EQ(p.options.screenshot, "out.txt");
    EXPECT_EQ(p.options.screenshot_form, pc::ShotForm::txt);
    EXPECT_EQ(p.options.trace, "t.log");
}

TEST(HostOptions, defaults_are_vga_and_512_kb_and_the_display_is_chosen_later) {
    Parsed p = parse({});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.display, pc::Display::automatic);
    EXPECT_EQ(p.options.machine.adapter, pc::Adapter::vga);
    EXPECT_EQ(p.options.machine.memory_kb, 512u);
    EXPECT_TRUE(p.options.keys.empty());
    EXPECT_TRUE(p.options.screenshot.empty());
    EXPECT_TRUE(p.args.empty());
}

// Only the first "--" is dropped. After it "--version" is an ordinary word, so the version flag
// stays false, and the second "--" reaches the program.
TEST(HostOptions, a_double_dash_ends_the_host_options_and_is_dropped) {
    Parsed p = parse({"--help", "--", "--version", "--", "x"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.help);
    EXPECT_FALSE(p.options.version);
    EXPECT_EQ(p.args, (std::vector<std::string>{"--version", "--", "x"}));
}

// Covers misspelt names, missing or empty values, values out of range and a value given to a plain
// flag. Each row is a command line of its own, so one bad option can't hide another.
TEST(HostOptions, bad_options_are_refused_with_a_reason) {
    const std::vector<std::string> bad[] = {
        {"--displya=headless"},
        {"--display=tv"},
        {"--display"},
        {"--graphics=iterm"},
        {"--graphics="},
        {"--adapter=mda"},
        {"--memory=abc"},
        {"--memory=641"},
        {"--memory=-1"},
        {"--memory="},
        {"--keys=Foo"},
        {"--screenshot=shot.bmp"},
        {"--screenshot"},
        {"--trace="},
        {"--help=yes"},
        {"--fault=write"},
        {"--fault=read:1:full"},
        {"--fault=format:1"},
    };
    for (const auto& words : bad) {
        Parsed p = parse(words);
        EXPECT_FALSE(p.ok) << words[0];
        EXPECT_FALSE(p.error.empty()) << words[0];
    }
}

TEST(HostOptions, a_fault_plan_goes_to_the_machine) {
    Parsed p = parse({"--fault=write:3,open:1:device", "x"});
    ASSERT_TRUE(p.ok) << p.error;
    // The plan is compared as text: "write:3" names no kind of failure and comes back as
    // "write:3:full", while the kind given for open is kept.
    EXPECT_EQ(pc::fault_plan_text(p.options.machine.faults), "write:3:full,open:1:device");
    EXPECT_TRUE(parse({}).options.machine.faults.empty());
}

TEST(HostOptions, the_terminals_graphics_are_what_it_answers_unless_chosen) {
    EXPECT_EQ(parse({}).options.graphics, pc::GraphicsChoice::automatic);
    EXPECT_EQ(parse({"--graphics=kitty"}).options.graphics, pc::GraphicsChoice::kitty);
    EXPECT_EQ(parse({"--graphics=sixel"}).options.graphics, pc::GraphicsChoice::sixel);
    EXPECT_EQ(parse({"--graphics=blocks", "x"}).options.graphics, pc::GraphicsChoice::blocks);
}

// Both ends of the range are accepted; 641 and -1, just outside it, are among the refused options
// above.
TEST(HostOptions, the_memory_may_be_anything_from_none_to_640_kb) {
    EXPECT_EQ(parse({"--memory=0"}).options.machine.memory_kb, 0u);
    EXPECT_EQ(parse({"--memory=640"}).options.machine.memory_kb, 640u);
}

TEST(HostOptions, screenshot_extensions_pick_the_form_in_any_case) {
    EXPECT_EQ(parse({"--screenshot=a.PNG"}).options.screenshot_form, pc::ShotForm::png);
    EXPECT_EQ(parse({"--screenshot=a%d.ans"}).options.screenshot_form, pc::ShotForm::ans);
    EXPECT_EQ(parse({"--screenshot=a.Txt"}).options.screenshot_form, pc::ShotForm::txt);
}

// With automatic, a screenshot gives headless even where a window is possible. Otherwise a window
// needs both have_window and graphical, then a terminal is tried, then headless. An explicit
// request is kept even when the surroundings lack it, as the last two rows show.
TEST(HostOptions, the_display_follows_what_the_machine_offers) {
    using pc::Display;
    struct Case {
        Display requested;
        bool screenshot, have_window, graphical, terminals;
        Display chosen;
    };
    const Case cases[] = {
        {Display::automatic, false, true, true, true, Display::window},
        {Display::automatic, false, false, true, true, Display::terminal},
        {Display::automatic, false, true, false, true, Display::terminal},
        {Display::automatic, false, true, false, false, Display::headless},
        {Display::automatic, true, true, true, true, Display::headless},
        {Display::terminal, true, true, true, false, Display::terminal},
        {Display::window, false, false, false, false, Display::window},
    };
    for (const Case& c : cases) {
        pc::DisplaySurroundings around;
        around.have_window = c.have_window;
        around.graphical = c.graphical;
        around.terminals = c.terminals;
        EXPECT_EQ(pc::choose_display(c.requested, c.screenshot, around), c.chosen)
            << pc::display_name(c.requested) << " " << c.screenshot << c.have_window
            << c.graphical << c.terminals;
    }
}

}  // namespace
