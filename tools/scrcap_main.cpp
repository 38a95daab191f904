// scrcap: writes a capture file, as the capture utility would have saved
// it, from an indexed-colour PNG (a graphics screen) or from a text screen.
#include "tools/capture_sources.h"
#include "tools/capture_writer.h"
#include "tools/png_io.h"
#include "tools/tool_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Defaults and limits named in this text are held elsewhere: the attribute in Options, the ranges
// in parse_option's table and the bits per group in default_bits. A change there needs one here.
const char usage[] =
    "Usage: scrcap [options] OUTPUT\n"
    "Writes a screen-capture file (record stream with a \"SCR-DUMP\" header).\n"
    "\n"
    "Content, one of:\n"
    "  --image=FILE.png     indexed-colour PNG; its palette becomes the DAC and\n"
    "                       palette records\n"
    "  --text-dump=FILE     4000-byte dump of text memory (80 x 25 cells of\n"
    "                       character and attribute)\n"
    "  --text=FILE          plain text, one line per row, in one attribute: UTF-8\n"
    "                       when it reads as UTF-8 (each character the code page\n"
    "                       437 glyph that shows it), else code page 437 bytes\n"
    "  --attribute=N        attribute for --text (default 7)\n"
    "\n"
    "Screen, one of:\n"
    "  --screen-type=N      1 mono text, 2 colour text, 3/4 Hercules, 5 EGA 640x350x16,\n"
    "                       6 EGA 640x350x4, 7 EGA 320x200x16, 8 EGA 640x200x16,\n"
    "                       9 EGA 640x350x2, 10 VGA 640x480x16, 11 VGA 320x200x256,\n"
    "                       12 CGA 640x200x2, 13 CGA 320x200x4\n"
    "  --group=G            adapter group 0 EGA/VGA 16-colour, 1 Hercules, 2 mono\n"
    "                       text, 3 colour text, 4 256-colour, 5 CGA; with\n"
    "  --width=W --height=H --bits=B   (default: the image's size and 4, 1, 1, 8 or 2\n"
    "                       bits for groups 0, 1, 4, 5)\n"
    "  Default: colour text for text content; for an image the screen type of\n"
    "  its size with the fewest colours that hold its colour indices.\n"
    "\n"
    "Output:\n"
    "  --scramble           write the capture scrambled\n"
    "  --offset=N           put the capture N bytes into the file (padding before)\n"
    "  --after=N            N bytes of padding after the capture\n"
    "  --pad=N              the padding byte (default 0)\n"
    "  --help               show this text\n"
    "Numbers may be decimal or 0x hexadecimal. With --offset the viewer reads the\n"
    "capture with -O<offset> -L<length>; scrcap prints both.\n";

constexpr char program[] = "scrcap";

// Failures of the work itself end with status 1 through tool_fail's default; usage_error below
// gives 2 for a bad command line.
int fail(const std::string& message) {
    return tool_fail(program, message);
}
int usage_error(const std::string& message) {
    return tool_usage_error(program, message);
}

// Accepts text only when the whole of it is a number from min to max inclusive. *value is written
// on success alone, so a refused option leaves its field as it was.
bool parse_number(const std::string& text, long min, long max, long* value) {
    if (text.empty()) {
        return false;
    }
    // Base 0 makes strtol honour the prefix, so 0x10 gives 16. It stops at the first character it
    // can't use, and the test for the terminator then refuses words such as 12a.
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0' || v < min || v > max) {
        return false;
    }
    *value = v;
    return true;
}

// The defaults double as "not given" marks, which main tests. Zero serves for the screen type,
// width, height and bits because their accepted ranges start at 1; the group needs -1 because 0 is
// a valid group. An empty file name likewise means that the source or output was not given.
struct Options {
    std::string image, text_dump, text, output;
    long attribute = 7;
    long screen_type = 0;
    long group = -1, width = 0, height = 0, bits = 0;
    bool scramble = false;
    long offset = 0, after = 0, pad = 0;
};

// Parses one --name=value option; false with a message for a bad one.
bool parse_option(const std::string& arg, Options* o, std::string* error) {
    // Without a "=" the name is the whole word and the value is empty, so "--width" and "--width="
    // are treated alike: both fail as a bad number.
    size_t eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    struct Numeric {
        const char* name;
        long* field;
        long min, max;
    };
    // The table points into *o, so a match stores straight into the right field. The limits are
    // inclusive, and they are what makes main's later narrowing casts keep the value, for example
    // pad and attribute (0 to 255) to uint8_t.
    const Numeric numerics[] = {
        {"--attribute", &o->attribute, 0, 255},   {"--screen-type", &o->screen_type, 1, 13},
        {"--group", &o->group, 0, 5},             {"--width", &o->width, 1, 1600},
        {"--height", &o->height, 1, 32767},       {"--bits", &o->bits, 1, 8},
        {"--offset", &o->offset, 0, 0x7FFFFFFF},  {"--after", &o->after, 0, 0x7FFFFFFF},
        {"--pad", &o->pad, 0, 255},
    };
    for (const Numeric& n : numerics) {
        if (name == n.name) {
            if (!parse_number(value, n.min, n.max, n.field)) {
                *error = "bad value for " + name + ": '" + value + "' (" + std::to_string(n.min) +
                         " to " + std::to_string(n.max) + ")";
                return false;
            }
            return true;
        }
    }
    if (name == "--image" || name == "--text-dump" || name == "--text") {
        // An empty name has to be refused here, since main would take it as the option not having
        // been given.
        if (value.empty()) {
            *error = name + " needs a file name";
            return false;
        }
        (name == "--image" ? o->image : name == "--text" ? o->text : o->text_dump) = value;
        return true;
    }
    // The whole word is compared, not just the name, so "--scramble=1" ends as an unknown option.
    if (arg == "--scramble") {
        o->scramble = true;
        return true;
    }
    *error = "unknown option " + arg;
    return false;
}

// Depth used when --group comes without --bits. Only the image path calls this, after main has
// refused groups 2 and 3, so the default case serves group 1.
int default_bits(int group) {
    switch (group) {
    case 0: return 4;
    case 4: return 8;
    case 5: return 2;
    default: return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Words are handled from left to right, so help ends the run with status 0 before later
        // words are looked at, but a bad option in front of it is reported first.
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // Only words with two leading dashes are options; any other word is the output name, and a
        // second one is an error.
        if (arg.rfind("--", 0) == 0) {
            if (!parse_option(arg, &o, &error)) {
                return usage_error(error);
            }
        } else if (o.output.empty()) {
            o.output = arg;
        } else {
            return usage_error("more than one output file given: " + arg);
        }
    }
    if (o.output.empty()) {
        return usage_error("no output file given");
    }
    // Each comparison counts as 0 or 1: --image together with --text gives 2 and is refused, as is
    // 0 when no source was named.
    int sources = !o.image.empty() + !o.text_dump.empty() + !o.text.empty();
    if (sources != 1) {
        return usage_error("give exactly one of --image, --text-dump and --text");
    }
    // Exactly one source is set at this point, so an empty image name means one of the two text
    // sources.
    bool text = o.image.empty();
    if (o.screen_type != 0 && o.group >= 0) {
        return usage_error("give either --screen-type or --group, not both");
    }

    CaptureState state;
    capture_state_defaults(&state);
    CaptureColours colours{};
    std::vector<uint8_t> capture;
    if (text) {
        if (o.screen_type == 0 && o.group < 0) {
            o.screen_type = 2;
        }
        // Each half applies only if its option was given: type 3 or group 4 is refused here, while
        // the default type 2 passes with the group still at -1.
        if ((o.screen_type != 0 && o.screen_type > 2) || (o.group >= 0 && o.group != 2 && o.group != 3)) {
            return usage_error(
                "text content needs a text screen (--screen-type 1 or 2, --group 2 or 3)");
        }
        if (o.screen_type != 0) {
            capture_state_for_screen_type(int(o.screen_type), &state);
        } else {
            // The text groups are mapped to the matching screen types: group 2 to type 1 and group
            // 3 to type 2.
            capture_state_for_screen_type(o.group == 2 ? 1 : 2, &state);
        }
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> cells;
        if (!read_bytes_file(o.text.empty() ? o.text_dump : o.text, &bytes, &error)) {
            return fail(error);
        }
        // Plain text is first converted to code page 437 and then laid out in cells with the one
        // chosen attribute. A dump goes straight to cells, and --attribute plays no part in it.
        if (!o.text.empty()) {
            std::vector<uint8_t> characters;
            bool was_utf8 = false;
            if (!cp437_from_utf8(bytes, &characters, &was_utf8, &error)) {
                return fail(o.text + ": " + error);
            }
            text_cells_from_plain(characters, uint8_t(o.attribute), &cells);
        } else if (!text_cells_from_dump(bytes, &cells, &error)) {
            return fail(error);
        }
        // The colour map starts as the identity, entry i holding i, before default_text_colours
        // works on the same struct.
        for (int i = 0; i < colour_map_size; ++i) {
            colours.colour_map[i] = uint8_t(i);
        }
        default_text_colours(&colours);
        capture = encode_text_capture(state, colours, cells.data());
    } else {
        IndexedImage image;
        if (!read_indexed_png(o.image, &image, &error)) {
            return fail(error);
        }
        // The screen is settled in order of how explicit the request is: a screen type, then a
        // group, then a choice made from the image. One of these must fill state before the
        // colours and the encoder use it.
        if (o.screen_type != 0) {
            if (o.screen_type <= 2) {
                return usage_error("an image needs a graphics screen (--screen-type 3 to 13)");
            }
            capture_state_for_screen_type(int(o.screen_type), &state);
        } else if (o.group >= 0) {
            if (o.group == 2 || o.group == 3) {
                return usage_error("an image needs a graphics adapter group (0, 1, 4 or 5)");
            }
            // A zero means the option was absent, so the image's own size is used. A 320 x 200
            // image with only --group=4 gives width 320, height 200 and 8 bits.
            int width = o.width ? int(o.width) : image.width;
            int height = o.height ? int(o.height) : image.height;
            int bits = o.bits ? int(o.bits) : default_bits(int(o.group));
            // --width is already limited to 1600 by the option table, so this catches an image
            // that is itself wider. That is why it ends as a failure of the work and not as a
            // usage error.
            if (width > 1600) {
                return fail("a capture row holds at most 1600 pixels");
            }
            capture_state_for_group(int(o.group), width, height, bits, &state);
        } else {
            // Zero is the sign that no screen type suits the image, with the reason in error. A
            // successful choice is printed, since the user did not make it.
            o.screen_type = screen_type_for_image(image, &error);
            if (o.screen_type == 0) {
                return fail(o.image + ": " + error);
            }
            capture_state_for_screen_type(int(o.screen_type), &state);
            std::printf("scrcap: screen type %ld (%s) chosen for %s\n", o.screen_type,
                        screen_type_name(int(o.screen_type)).c_str(), o.image.c_str());
        }
        if (!graphics_colours_from_image(image, state, &colours, &error)) {
            return fail(error);
        }
        capture = encode_graphics_capture(state, colours, image.pixels.data());
    }

    // The length is taken before any padding is added, because the -L value printed at the end
    // must cover the capture alone.
    size_t length = capture.size();
    // Scrambling comes before the padding, so the bytes around the capture stay as --pad gave
    // them.
    if (o.scramble) {
        capture = scrambled_copy(capture);
    }
    if (o.offset != 0 || o.after != 0) {
        capture = place_in_window(capture, uint32_t(o.offset), uint32_t(o.after), uint8_t(o.pad));
    }
    if (!write_bytes_file(o.output, capture, &error)) {
        return fail(error);
    }
    std::printf("scrcap: wrote %s: %s capture of %zu bytes%s", o.output.c_str(),
                text ? "text" : "graphics", length, o.scramble ? ", scrambled" : "");
    if (o.offset != 0) {
        std::printf(", at offset %ld (view with -O%ld -L%zu)", o.offset, o.offset, length);
    }
    std::printf("\n");
    return 0;
}
