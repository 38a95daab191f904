#include "hosts/shot_pattern.h"

namespace pc {

namespace {

// A width or precision of more than two digits would only make names longer
// than a file system takes.
constexpr size_t digits_max = 2;

// One %d conversion of a screenshot name: its flags, width and precision.
struct NumberConversion {
    bool left = false;   // '-': blanks after the number
    bool zeros = false;  // '0': zeros before it, unless a precision is given
    bool plus = false;   // '+'
    bool blank = false;  // ' ': a blank where the sign would go
    unsigned width = 0;
    int precision = -1;  // the least digits; -1 when none was given
};

// Reads decimal digits at *at; false when there are more than digits_max.
bool read_digits(const std::string& s, size_t* at, unsigned* value) {
    size_t start = *at;
    *value = 0;
    while (*at < s.size() && s[*at] >= '0' && s[*at] <= '9') {
        *value = *value * 10 + unsigned(s[*at] - '0');
        ++*at;
    }
    return *at - start <= digits_max;
}

// Built by appending: g++ 12 at -O3 wrongly warns of an overlap in
// "\"" + string.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

std::string format_number(const NumberConversion& conversion, unsigned number) {
    std::string digits = std::to_string(number);
    if (conversion.precision == 0 && number == 0) digits.clear();
    if (conversion.precision > 0 && digits.size() < size_t(conversion.precision))
        digits.insert(0, size_t(conversion.precision) - digits.size(), '0');
    std::string sign = conversion.plus ? "+" : conversion.blank ? " " : "";
    size_t length = sign.size() + digits.size();
    if (length >= conversion.width) return sign + digits;
    size_t fill = conversion.width - length;
    if (conversion.left) return sign + digits + std::string(fill, ' ');
    if (conversion.zeros && conversion.precision < 0) return sign + std::string(fill, '0') + digits;
    return std::string(fill, ' ') + sign + digits;
}

// Reads the pattern; with out set, writes the name for number into it.
bool read_pattern(const std::string& pattern, unsigned number, std::string* out,
                  std::string* error) {
    bool numbered = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            if (out) out->push_back(pattern[i]);
            continue;
        }
        size_t start = i++;
        if (i < pattern.size() && pattern[i] == '%') {
            if (out) out->push_back('%');
            continue;
        }
        NumberConversion conversion;
        for (; i < pattern.size(); ++i) {
            char c = pattern[i];
            if (c == '-')
                conversion.left = true;
            else if (c == '0')
                conversion.zeros = true;
            else if (c == '+')
                conversion.plus = true;
            else if (c == ' ')
                conversion.blank = true;
            else
                break;
        }
        bool short_enough = read_digits(pattern, &i, &conversion.width);
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            unsigned precision = 0;
            short_enough = read_digits(pattern, &i, &precision) && short_enough;
            conversion.precision = int(precision);
        }
        if (i >= pattern.size() || pattern[i] != 'd') {
            size_t end = i < pattern.size() ? i + 1 : i;
            if (error)
                *error = quoted(pattern.substr(start, end - start)) +
                         " is not a number's place; only %d (with flags, a width and a "
                         "precision, as in %03d) and %% may stand in the name";
            return false;
        }
        if (!short_enough) {
            if (error)
                *error = quoted(pattern.substr(start, i + 1 - start)) +
                         ": a width or precision has at most two digits";
            return false;
        }
        if (numbered) {
            if (error) *error = "the name holds %d more than once";
            return false;
        }
        numbered = true;
        if (out) *out += format_number(conversion, number);
    }
    return true;
}

}  // namespace

bool shot_pattern_check(const std::string& pattern, std::string* error) {
    return read_pattern(pattern, 0, nullptr, error);
}

std::string shot_path(const std::string& pattern, unsigned number) {
    std::string name;
    if (!read_pattern(pattern, number, &name, nullptr)) return pattern;
    return name;
}

}  // namespace pc
