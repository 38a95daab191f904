// The command line of a companion program: options are words that begin with
// "--" ("--name" or "--name=VALUE"), up to a "--" alone; every other word is
// an argument of the program. --help (or -h) prints the program's usage.
// Every companion program ends with one of the statuses below and names
// itself in each message.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

enum : int {
    tool_exit_done = 0,
    tool_exit_failed = 1,  // the work could not be done (a file unreadable, a bad image)
    tool_exit_usage = 2,   // a bad command line: an unknown option, a bad value, words missing
};

// One option a program takes. A flag ("--scramble") sets *given; an option
// with a value ("--threshold=N") stores the text behind "=" in *value as
// well. Given twice, the last one counts.
struct ToolOption {
    const char* name;              // with its dashes, without "=": "--threshold"
    std::string* value = nullptr;  // null for a flag
    bool* given = nullptr;         // may be null for an option with a value
};

// Reads argv into the options and *words. Returns -1 when the program is to
// go on; otherwise the status to end with at once: tool_exit_done after
// --help (usage printed on standard output), tool_exit_usage after a word
// the table does not know or a value missing or not wanted (said on
// standard error, under the program's name, with a pointer to --help).
int read_tool_command_line(int argc, char** argv, const char* program, const char* usage,
                           std::initializer_list<ToolOption> options,
                           std::vector<std::string>* words);

// Writes "program: message" on standard error and returns status, so that a
// program can end with `return tool_fail(...)`.
int tool_fail(const char* program, const std::string& message, int status = tool_exit_failed);
// tool_fail with tool_exit_usage and a pointer to --help.
int tool_usage_error(const char* program, const std::string& message);

// The command line of the programs that make 1-bit images from PBM and PNG
// files (dcxmake, workmake): --threshold=N into *threshold (128 when not
// given) and, where scramble is not null, --scramble. Returns as
// read_tool_command_line.
int read_image_tool_command_line(int argc, char** argv, const char* program, const char* usage,
                                 int* threshold, bool* scramble, std::vector<std::string>* words);
