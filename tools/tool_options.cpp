/*
 * Sorts a companion program's command line into options and plain words, and gives the programs
 * one form of error message and exit status. The general reader passes each option word to a table
 * lookup that stores through the caller's pointers; the image tools' reader builds such a table
 * and then parses the threshold text. Throughout, -1 means go on and zero or more is the status to
 * end with.
 */
#include "tools/tool_options.h"

#include <cstdio>

#include "tools/dcx_writer.h"

int tool_fail(const char* program, const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return status;
}

int tool_usage_error(const char* program, const std::string& message) {
    return tool_fail(program, message + " (see " + program + " --help)", tool_exit_usage);
}

namespace {

// Takes one option word; -1 when it was one of the table's, else the status.
int take_option(const std::string& word, const char* program,
                std::initializer_list<ToolOption> options) {
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    for (const ToolOption& o : options) {
        if (name != o.name) {
            continue;
        }
        // The "=" itself decides, not the text after it: "--scramble=" is refused for a flag,
        // while "--threshold=" passes and stores an empty value.
        if (o.value == nullptr && eq != std::string::npos) {
            return tool_usage_error(program, name + " takes no value");
        }
        if (o.value != nullptr && eq == std::string::npos) {
            return tool_usage_error(program, name + " needs a value (" + name + "=...)");
        }
        if (o.value != nullptr) {
            *o.value = word.substr(eq + 1);
        }
        if (o.given != nullptr) {
            *o.given = true;
        }
        return -1;
    }
    return tool_usage_error(program, "unknown option " + word);
}

}  // namespace

int read_tool_command_line(int argc, char** argv, const char* program, const char* usage,
                           std::initializer_list<ToolOption> options,
                           std::vector<std::string>* words) {
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Plain words are anything after "--", a lone "-", and single-dash words such as "-x";
        // "-h" is the one exception. After "--" even "--help" is an argument.
        if (ended || word.size() < 2 || word[0] != '-' || (word[1] != '-' && word != "-h")) {
            words->push_back(word);
            continue;
        }
        if (word == "--") {
            ended = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            std::fputs(usage, stdout);
            return tool_exit_done;
        }
        const int status = take_option(word, program, options);
        if (status >= 0) {
            return status;
        }
    }
    return -1;
}

int read_image_tool_command_line(int argc, char** argv, const char* program, const char* usage,
                                 int* threshold, bool* scramble, std::vector<std::string>* words) {
    std::string threshold_text;
    // Tells "--threshold=" with nothing behind it from no option at all: the first reaches
    // parse_threshold, the second keeps 128.
    bool threshold_given = false;
    const ToolOption threshold_option{"--threshold", &threshold_text, &threshold_given};
    // Each call has its own option list, so with a null scramble the table lacks "--scramble" and
    // the word is reported as unknown.
    const int status =
        scramble != nullptr
            ? read_tool_command_line(argc, argv, program, usage,
                                     {threshold_option, {"--scramble", nullptr, scramble}}, words)
            : read_tool_command_line(argc, argv, program, usage, {threshold_option}, words);
    if (status >= 0) {
        return status;
    }
    *threshold = 128;
    std::string error;
    if (threshold_given && !parse_threshold(threshold_text, threshold, &error)) {
        return tool_usage_error(program, error);
    }
    return -1;
}
