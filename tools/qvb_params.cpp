// Reading the parameter line from its right end.
#include "tools/qvb_params.h"

#include <cstdlib>
#include <vector>

namespace {

// Ties an option letter to its inclusive limits and to the QvbOptions member that takes the value,
// so one piece of code serves all the numeric options.
struct Range {
    char letter;
    int min;
    int max;
    int QvbOptions::*field;
};

// The limits of w and h are only the outer ones: -w5 passes here and is refused by check_codes.
// The option -v is absent because it carries no number.
const Range ranges[] = {
    {'p', 0, 999, &QvbOptions::record},        {'w', 0, 12, &QvbOptions::width_code},
    {'h', 0, 11, &QvbOptions::height_code},    {'o', 0, 1, &QvbOptions::negative},
    {'r', 0, 3, &QvbOptions::turns},           {'s', 0, 32767, &QvbOptions::page_height},
    {'f', 0, 32767, &QvbOptions::page_width},  {'t', 0, 1000, &QvbOptions::contrast},
    {'b', -100, 100, &QvbOptions::brightness},
};

const Range* range_of(char letter) {
    for (const Range& r : ranges) {
        if (r.letter == letter) {
            return &r;
        }
    }
    return nullptr;
}

// A number of at most 9 digits with an optional minus sign; nothing else.
bool parse_number(const std::string& digits, long* value) {
    // i steps over a minus sign, so an empty text and a lone "-" both fail the next test. Nine
    // digits make at most 999999999, which fits a 32-bit long, so strtol cannot overflow.
    size_t i = digits.size() > 0 && digits[0] == '-' ? 1 : 0;
    if (digits.size() == i || digits.size() - i > 9) {
        return false;
    }
    for (size_t k = i; k < digits.size(); ++k) {
        if (digits[k] < '0' || digits[k] > '9') {
            return false;
        }
    }
    *value = std::strtol(digits.c_str(), nullptr, 10);
    return true;
}

// Whether the token is one of the options behind the directories.
bool is_tail_option(const std::string& token) {
    if (token.size() < 2 || token[0] != '-') {
        return false;
    }
    // Only a bare -v counts; "-v1" is no option and ends the scan from the right.
    if (token[1] == 'v') {
        return token.size() == 2;
    }
    long value = 0;
    // Only the form is checked, not the range, so that -r4 is still taken as an option and the
    // caller can report it as out of range instead of reading it as part of a path.
    return range_of(token[1]) != nullptr && parse_number(token.substr(2), &value);
}

bool directory_well_formed(const std::string& dir) {
    if (dir.empty()) {
        return true;
    }
    const char last = dir.back();
    return last == '\\' || last == '/' || last == ':';
}

struct Split {
    std::string capture, intermediate, program;
};

std::vector<size_t> positions_of(const std::string& text, const std::string& what) {
    std::vector<size_t> at;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) {
        at.push_back(p);
    }
    return at;
}

// Every split of "CAPTURE -iDIR -eDIR" whose directories are well formed.
std::vector<Split> splits_of(const std::string& head) {
    std::vector<Split> found;
    for (size_t i : positions_of(head, " -i")) {
        for (size_t e : positions_of(head, " -e")) {
            // An empty capture is no split, and the -e mark must start behind the -i mark. e == i
            // + 3 is allowed and means an empty intermediate directory: in "a.scr -i -e", i is 5
            // and e is 8.
            if (i == 0 || e < i + 3) {
                continue;
            }
            Split s{head.substr(0, i), head.substr(i + 3, e - i - 3), head.substr(e + 3)};
            if (directory_well_formed(s.intermediate) && directory_well_formed(s.program)) {
                found.push_back(s);
            }
        }
    }
    return found;
}

bool check_codes(const QvbOptions& o, std::string* error) {
    // Catches the gaps inside the ranges table, such as width code 5, where the lookup gives -1.
    if (qvb_width_for_code(o.width_code) < 0) {
        *error = "-w" + std::to_string(o.width_code) + ": not a width code (0, 11 or 12)";
        return false;
    }
    if (qvb_height_for_code(o.height_code) < 0) {
        *error = "-h" + std::to_string(o.height_code) + ": not a height code (0, 7, 9, 10 or 11)";
        return false;
    }
    for (int bound : {o.page_height, o.page_width}) {
        // The table lets 0 to 32767 through, so this refuses just 1 to 7.
        if (bound > 0 && bound < 8) {
            *error = "a page bound of -s or -f must be 0 (none) or at least 8";
            return false;
        }
    }
    return true;
}

} // namespace

int qvb_width_for_code(int code) {
    switch (code) {
    case 0:
        return 0;
    case 11:
        return 640;
    case 12:
        return 720;
    default:
        return -1;
    }
}

int qvb_height_for_code(int code) {
    switch (code) {
    case 0:
        return 0;
    case 7:
        return 200;
    case 9:
        return 348;
    case 10:
        return 350;
    case 11:
        return 480;
    default:
        return -1;
    }
}

bool parse_parameter_line(const std::string& text, const QvbExists& exists, QvbOptions* options,
                          std::string* error) {
    std::string line = text;
    // CR LF is tried first so that no CR stays behind: a last token "-b0\r" would not parse as a
    // number, and the scan below would stop before reading any option.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
        line.resize(line.size() - 2);
    } else if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    // Values gather in a local copy, so the caller's options stay as they were when the line is
    // refused.
    QvbOptions o;
    // From the right, so that the last of a repeated option counts.
    std::string seen;
    for (;;) {
        const size_t blank = line.rfind(' ');
        // The scan stops at the first token from the right that is no option. The letters i and e
        // are not in the table, so "-iDIR" and "-eDIR" stay in the line for splits_of.
        if (blank == std::string::npos || !is_tail_option(line.substr(blank + 1))) {
            break;
        }
        const std::string token = line.substr(blank + 1);
        line.resize(blank);
        // The token is already cut off the line, so an earlier repeat is dropped without a range
        // check: "-t2000 -t70" gives 70 and no error.
        if (seen.find(token[1]) != std::string::npos) {
            continue;
        }
        seen += token[1];
        if (token[1] == 'v') {
            o.view = true;
            continue;
        }
        // Neither the lookup nor the parse can fail here, as is_tail_option has already done both
        // on this token.
        const Range* r = range_of(token[1]);
        long value = 0;
        parse_number(token.substr(2), &value);
        if (value < r->min || value > r->max) {
            *error = token + ": out of range (" + std::to_string(r->min) + " to " +
                     std::to_string(r->max) + ")";
            return false;
        }
        o.*(r->field) = int(value);
    }
    std::vector<Split> found = splits_of(line);
    // The disk is asked only when several splits fit. If no split or more than one has an existing
    // capture, found keeps them all and the line is refused below.
    if (found.size() > 1) {
        std::vector<Split> existing;
        for (const Split& s : found) {
            if (exists(s.capture)) {
                existing.push_back(s);
            }
        }
        if (existing.size() == 1) {
            found = existing;
        }
    }
    if (found.empty()) {
        *error =
            "the parameter line does not read as CAPTURE -iDIRECTORY -eDIRECTORY OPTIONS: " + text;
        return false;
    }
    if (found.size() > 1) {
        *error = "the parameter line can be read in more than one way (a path holds \" -i\" or "
                 "\" -e\"); rename the file or directory: " +
                 text;
        return false;
    }
    if (!check_codes(o, error)) {
        return false;
    }
    if (!o.view) {
        *error = "nothing to do: the view file is the only output, asked for with -v";
        return false;
    }
    o.capture = found[0].capture;
    o.intermediate = found[0].intermediate;
    o.program = found[0].program;
    *options = o;
    return true;
}
