/*
 * Carries one run of the format program from its argument to its exit code. qvb_run answers the
 * help, version and settings-file requests itself and hands "@FILE" to convert, which reads the
 * parameter line and the settings record, renders the capture to grey, then resamples, turns,
 * tones and dithers it and writes the view. File access, screen and capture reader keep global
 * state, so the machine is reset before the first file is opened, and the host object must be
 * uninstalled before it dies. A step that stops the run adds a message to *err and returns its own
 * exit code; a bad settings record or an unknown adapter name only adds a message.
 */
#include "tools/qvb_run.h"

#include <filesystem>
#include <fstream>

#include "capture/capture_reader.h"
#include "capture/capture_state.h"
#include "fileaccess/scramble.h"
#include "fileaccess/slot.h"
#include "fileaccess/wfile.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/display.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "screen/window.h"
#include "tools/qvb_output.h"
#include "tools/qvb_params.h"
#include "tools/qvb_picture.h"
#include "tools/qvb_render.h"
#include "tools/qvb_settings.h"

// --help prints this unchanged, and qvb_run_test.cpp searches it for the option names, "272
// bytes", "Floyd-Steinberg" and "Exit status". Its numbers are typed in by hand, so a changed
// limit, default, size code or exit code has to be changed here too.
const char qvb_help[] =
    "Usage: qvb @PARAMETER-FILE\n"
    "       qvb --write-settings=FILE | --help | --version\n"
    "\n"
    "The format program of nxview: converts a screen capture into a 1-bit view that\n"
    "nxview's single-image viewer shows. nxview starts it as \"qvb @FILE\"; FILE holds\n"
    "one line, ended by CR LF:\n"
    "  CAPTURE -iDIR -eDIR -pN -v -wN -hN -oN -rN -sN -fN -tN -bN\n"
    "Paths are DOS names ('\\' for '/'); a directory is empty (the current one) or\n"
    "ends in '\\' or ':'. Paths may hold blanks; a line that splits into capture and\n"
    "directories in more than one way is refused with a message.\n"
    "\n"
    "  CAPTURE  the capture file (a \"SCR-DUMP\" record stream; scrambled ones too)\n"
    "  -iDIR    intermediate directory: the settings copy piktshot.b&w is read and\n"
    "           view.dat is written here\n"
    "  -eDIR    program directory: its piktshot.& is read when there is no copy\n"
    "  -pN      settings record N (0 to 999) of that file; default 0\n"
    "  -v       make the view file view.dat (required: it is the only output)\n"
    "  -wN      width of the screen the view is made for, as a code: 0 keeps the\n"
    "           picture's own dots across, 11 is 640 dots, 12 is 720 dots\n"
    "  -hN      height of that screen, as a code: 0 keeps the picture's own lines,\n"
    "           7 is 200 lines, 9 is 348, 10 is 350, 11 is 480\n"
    "           The whole picture is resampled to that screen, so at factor 1 it\n"
    "           keeps on that screen the proportions it had on its own.\n"
    "           When the machine that starts qvb names its display adapter\n"
    "           (NX_ADAPTER in the environment: vga, ega, cga or hercules), the\n"
    "           view is made for nxview's screen there instead (VGA 640 x 480,\n"
    "           EGA 640 x 350, CGA 640 x 200, Hercules 720 x 348) and -w and -h\n"
    "           are not used: the picture, seen 4:3 on its own monitor (3:4 when\n"
    "           turned a quarter), is given the shape it is seen in there on a\n"
    "           4:3 monitor, as large as nxview's first view shows it whole (the\n"
    "           screen less 8 dots across and 19 lines down).\n"
    "  -oN      0: dark dots become ink (black on the viewer's screen); 1: a\n"
    "           negative, light dots become ink\n"
    "  -rN      turns the view by N quarter turns clockwise (0 to 3)\n"
    "  -sN -fN  page height and width in hundredths of an inch: a view larger than\n"
    "           N dots (one dot a hundredth) is reduced, proportions kept, to fit;\n"
    "           0 is no bound. A view is never wider than 2400 dots.\n"
    "  -tN      contrast in percent about the middle grey (0 to 1000; 100 leaves it)\n"
    "  -bN      brightness in percent of full scale (-100 to 100; 0 leaves it)\n"
    "Colours are those the capture's screen showed (its DAC and palette registers\n"
    "on a VGA, the fixed colours of an EGA, CGA or Hercules), turned into grey by\n"
    "luminance; text captures are drawn with the 8 x 12 font.\n"
    "\n"
    "Settings record (272 bytes, numbers little-endian; piktshot.& holds records\n"
    "one after another, piktshot.b&w the one nxview copied):\n"
    "  0   8 bytes   \"qvbset01\"\n"
    "  8   byte      dithering: 0 Floyd-Steinberg, 1 Atkinson, 2 none (threshold)\n"
    "  9   byte      1: alternate rows are dithered right to left (serpentine)\n"
    "  10  word      contrast in percent, applied together with -t (0 to 1000)\n"
    "  12  word      threshold between ink and paper, 1 to 254 (128)\n"
    "  14  word      brightness in percent, added to -b (-100 to 100)\n"
    "  16  32 bytes  name, zero-terminated\n"
    "  48  224 bytes reserved, zero\n"
    "Without a record the standard settings hold (Floyd-Steinberg, serpentine,\n"
    "contrast 100, threshold 128, brightness 0); a record that is not one of these\n"
    "is reported and the standard settings are used.\n"
    "--write-settings=FILE writes the installed piktshot.&: 0 standard, 1 fine lines\n"
    "(Atkinson, contrast 120), 2 threshold.\n"
    "\n"
    "view.dat is a work file: \"workfile\", bytes per row and row count (16 bits\n"
    "each), a byte 1, then the rows, 1 bit a dot, 1 meaning ink. It is written\n"
    "under the name qvbview.tmp and renamed when complete.\n"
    "Exit status: 0 view.dat written whole; 1 the capture cannot be read or is\n"
    "damaged; 2 bad arguments or parameter line; 3 view.dat could not be written.\n";

namespace {

namespace fs = std::filesystem;

// The longest parameter file accepted, in bytes: 4096 still pass and 4097 are refused.
constexpr int parameter_file_max = 4096;

// The reader reports a damaged record on the message line and waits for a
// key, or on the console; both are kept for the program's own message.
struct QvbHost : pc::Host {
    // Collects what the reader said during the run; convert puts it in parentheses behind its own
    // message when rendering fails.
    std::string said;

    // Called when the code below wants a key. Nobody is at a keyboard here, so it saves the
    // message line, the last of the 25 text rows, and supplies the key itself.
    void wait_for_key() override {
        uint16_t cells[25][80];
        pc::text_cells(cells);
        std::string line;
        for (uint16_t cell : cells[24]) {
            // A cell holds the character in its low byte and the attribute in its high byte; only
            // the character is kept.
            line += char(cell & 0xFF);
        }
        // The row is always 80 cells long, so the blanks and zeros behind the text are cut off. A
        // row with nothing else on it becomes empty and adds nothing.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) {
            line.pop_back();
        }
        if (!line.empty()) {
            // Several messages are joined on one line: "a" and then "b" give "a; b".
            said += (said.empty() ? "" : "; ") + line;
        }
        // Escape, as ASCII 27 with scan code 1, is queued so that the wait which called this finds
        // a key and ends.
        pc::key_push(pc::Key{27, 0x01, 0});
    }
    void console(char ch) override {
        // Carriage returns are dropped and line feeds become blanks, so "one\r\ntwo" is kept as
        // "one two" and the final message stays on one line.
        if (ch == '\r') {
            return;
        }
        said += ch == '\n' ? ' ' : ch;
    }
};

// Puts the global state of each layer back to its start, so that several runs in one process, as
// the tests make them, do not affect each other. The new host goes in last and so sees nothing of
// the resets.
void reset_machine(QvbHost* host) {
    pc::machine_reset();
    platform_reset();
    display_reset();
    set_text_writer(nullptr);
    message_reset();
    slots_reset();
    scramble_reset();
    wfile_reset();
    capture_reader_reset();
    capture_stores_reset();
    pc::set_host(host);
}

// Up to max bytes from the start of the file; false when it does not open.
bool read_dos_file(const std::string& name, size_t max, std::vector<uint8_t>* bytes) {
    const int handle = file_open(name.c_str(), 0);
    if (handle < 0) {
        return false;
    }
    bytes->assign(max, 0);
    size_t got = 0;
    // A read may deliver less than was asked for, so reading goes on until max bytes are there.
    // Zero (the end of the file) or a negative result stops it, and what came so far is kept.
    while (got < max) {
        const int n = file_read(handle, bytes->data() + got, unsigned(max - got));
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    file_close(handle);
    // Cut to the bytes really read, because callers judge by the size whether the file was too
    // long or too short.
    bytes->resize(got);
    return true;
}

// Handed to parse_parameter_line as its test for files. A file counts as existing when it opens
// through the same DOS file calls that read the parameter file.
bool dos_file_exists(const std::string& name) {
    const int handle = file_open(name.c_str(), 0);
    if (handle < 0) {
        return false;
    }
    file_close(handle);
    return true;
}

// Record n of a settings file (as far as the file holds it); false when the
// file does not open or ends before the record.
bool read_record(const std::string& name, int n, std::vector<uint8_t>* record) {
    std::vector<uint8_t> file;
    const size_t start = size_t(n) * qvb_record_size;
    // The file is read from its start, not positioned: record 2 begins at 2 * 272 = 544, so up to
    // 816 bytes are read. A file of 544 bytes or fewer has no such record; one of 600 yields a
    // record of 56 bytes, which is left to decode_settings_record to judge.
    if (!read_dos_file(name, start + qvb_record_size, &file) || file.size() <= start) {
        return false;
    }
    record->assign(file.begin() + std::ptrdiff_t(start), file.end());
    return true;
}

// The settings copy in the intermediate directory, else the record file in
// the program directory, else the standard settings.
QvbSettings load_settings(const QvbOptions& o, std::string* err) {
    QvbSettings settings;
    std::vector<uint8_t> record;
    std::string from = o.intermediate + "piktshot.b&w";
    // A copy that opens but is too short for the record counts as missing too, and the program
    // directory's file is tried next.
    if (!read_record(from, o.record, &record)) {
        from = o.program + "piktshot.&";
        if (!read_record(from, o.record, &record)) {
            // Having neither file is a normal case: the standard settings are returned without a
            // message.
            return settings;
        }
    }
    std::string problem;
    // A record that was found but does not decode is not looked for again in the other file; the
    // standard settings take its place.
    if (!decode_settings_record(record, &settings, &problem)) {
        *err += "qvb: settings record " + std::to_string(o.record) + " of " + from + ": " +
                problem + "; using the standard settings\n";
        // Assigned afresh so that no field decoded before the problem was noticed is kept.
        settings = QvbSettings();
    }
    return settings;
}

// The capture must not be the view file or its temporary name: writing the
// view would replace the capture.
bool capture_is_output(const QvbOptions& o) {
    // The DOS names are turned into host paths first, because std::filesystem knows only those.
    const std::string capture = pc::dos_host_path(o.capture.c_str());
    for (const std::string& name :
         {view_file_path(o.intermediate), view_temporary_path(o.intermediate)}) {
        std::error_code ec;
        // equivalent compares the files themselves, not the spelling, so another path to the same
        // file is found as well. With the error code argument a view file that does not exist yet
        // gives false instead of an exception.
        if (fs::equivalent(capture, pc::dos_host_path(name.c_str()), ec)) {
            return true;
        }
    }
    return false;
}

// The machine's host is this run's own while it lasts.
struct HostInstalled {
    // Resetting and installing happen together, and the destructor withdraws the pointer on every
    // way out of convert, so the machine is not left pointing at a dead host.
    explicit HostInstalled(QvbHost* host) { reset_machine(host); }
    ~HostInstalled() { pc::set_host(nullptr); }
};

// The viewer's screen on the adapter the machine named; false when none was
// named, or a name that is no adapter (reported: the codes size the view).
bool named_screen(const char* adapter, ViewerScreen* screen, std::string* err) {
    // Tested before the lookup, so that an unset NX_ADAPTER brings no message.
    if (adapter == nullptr || adapter[0] == '\0') {
        return false;
    }
    if (!viewer_screen_for_adapter(adapter, screen)) {
        *err += std::string("qvb: NX_ADAPTER names no display adapter (\"") + adapter +
                "\"); the view is sized by -w and -h\n";
        return false;
    }
    return true;
}

// Everything that is a usage error is checked before the capture is rendered, and the view is
// written last, so a run that fails earlier leaves an existing view.dat as it was.
int convert(const std::string& parameter_file, const char* adapter, std::string* err) {
    QvbHost host;
    // Must be declared after host: locals are destroyed in reverse order, so the pointer is
    // withdrawn while host still exists.
    const HostInstalled installed(&host);
    std::vector<uint8_t> bytes;
    // One byte more than allowed is asked for; receiving it is how a file that is too long is
    // recognised.
    if (!read_dos_file(parameter_file, parameter_file_max + 1, &bytes)) {
        *err += "qvb: cannot open the parameter file " + parameter_file + "\n";
        return qvb_exit_usage;
    }
    if (bytes.size() > size_t(parameter_file_max)) {
        *err += "qvb: the parameter file is longer than one line can be: " + parameter_file + "\n";
        return qvb_exit_usage;
    }
    QvbOptions options;
    std::string problem;
    if (!parse_parameter_line(std::string(bytes.begin(), bytes.end()), dos_file_exists, &options,
                              &problem)) {
        *err += "qvb: " + problem + "\n";
        return qvb_exit_usage;
    }
    const QvbSettings settings = load_settings(options, err);
    // Has to come before the view is written, since the capture would be lost by then.
    if (capture_is_output(options)) {
        *err += "qvb: the capture " + options.capture +
                " is the view file itself; rename it before converting it\n";
        return qvb_exit_usage;
    }
    GreyPicture picture;
    if (!render_capture(options.capture, &picture, &problem)) {
        *err += "qvb: " + problem + (host.said.empty() ? "" : " (" + host.said + ")") + "\n";
        return qvb_exit_capture;
    }
    ViewerScreen screen{};
    // The condition runs first and fills screen, so view_size_on_screen sees it set. Without an
    // adapter the size follows from the rendered picture's own dots and the options, which is why
    // rendering comes before sizing.
    const ViewSize size = named_screen(adapter, &screen, err)
                              ? view_size_on_screen(screen, options)
                              : view_size(picture.width, picture.height, options);
    const bool exchanged = options.turns % 2 == 1;
    // size describes the finished view, but the picture is resampled before it is turned, so an
    // odd number of quarter turns swaps the sides. For a view of 200 x 640 with one turn the
    // picture is resampled to 640 x 200, and turn then makes it 200 x 640.
    picture = resample(picture, exchanged ? size.height : size.width,
                       exchanged ? size.width : size.height);
    picture = turn(picture, options.turns);
    // Contrast and brightness need grey values, so they are applied before dither reduces each dot
    // to ink or paper.
    adjust_tone(&picture, options, settings);
    if (!write_view_file(options.intermediate, dither(picture, settings), &problem)) {
        *err += "qvb: " + problem + "\n";
        return qvb_exit_output;
    }
    return qvb_exit_written;
}

} // namespace

int qvb_run(const std::vector<std::string>& args, std::string* out, std::string* err,
            const char* adapter) {
    // Each request is recognised only as the single argument; with anything beside it the run ends
    // in the usage message below.
    if (args.size() == 1 && args[0] == "--help") {
        *out += qvb_help;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        *out += "qvb 3.1\n";
        return 0;
    }
    const std::string write_settings = "--write-settings=";
    if (args.size() == 1 && args[0].starts_with(write_settings)) {
        const std::string path = args[0].substr(write_settings.size());
        const std::vector<uint8_t> file = default_settings_file();
        // This path goes to the host's file system as given, not through the DOS file calls, so no
        // machine reset is needed here.
        std::ofstream stream(path, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        // Closed before the test below, because buffered bytes may reach the disk only now and a
        // failure then shows in the stream's state. A path that could not be opened, an empty one
        // included, is caught by the same test.
        stream.close();
        if (!stream) {
            *err += "qvb: cannot write " + path + "\n";
            return qvb_exit_output;
        }
        return 0;
    }
    // A lone "@" names no file and is refused here. A parameter file name with blanks has to
    // arrive as one argument.
    if (args.size() != 1 || args[0].size() < 2 || args[0][0] != '@') {
        *err += "qvb: usage: qvb @PARAMETER-FILE (qvb --help tells more)\n";
        return qvb_exit_usage;
    }
    return convert(args[0].substr(1), adapter, err);
}
