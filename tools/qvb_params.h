// The format program's parameter line: the capture, the two directories and
// the options, as the viewer writes them into its parameter file:
//     CAPTURE -iINTERMEDIATE -ePROGRAM -pN -v -wN -hN -oN -rN -sN -fN -tN -bN
// Paths may hold blanks. The directories are empty or end in '\', '/' or ':',
// and the options behind them are numbers without blanks, so the line is cut
// from its right end: the options first, then the one split into capture,
// " -i" directory and " -e" directory that leaves both directories well
// formed. A line that splits more than one way is refused, never guessed at.
#pragma once

#include <functional>
#include <string>

struct QvbOptions {
    std::string capture;      // DOS path of the capture (or its plain copy)
    std::string intermediate; // -i: where the settings copy is read and view.dat written
    std::string program;      // -e: where piktshot.& lies
    bool view = false;        // -v: make the view file
    int record = 0;           // -p: settings record number, 0 to 999
    int width_code = 0;       // -w: 0, 11 (640 dots) or 12 (720 dots)
    int height_code = 0;      // -h: 0, 7 (200 lines), 9 (348), 10 (350) or 11 (480)
    int negative = 0;         // -o: 0 dark dots are ink, 1 light dots are ink
    int turns = 0;            // -r: quarter turns clockwise, 0 to 3
    int page_height = 0;      // -s: hundredths of an inch, 0 (no bound) or 8 to 32767
    int page_width = 0;       // -f: likewise across
    int contrast = 100;       // -t: percent, 0 to 1000
    int brightness = 0;       // -b: percent of full scale, -100 to 100
};

// Whether a DOS path names an existing file; used only to choose between
// splits of a line that several would fit.
using QvbExists = std::function<bool(const std::string&)>;

// Parses the text of a parameter file (one line; a closing CR LF or LF is
// dropped, anything else is part of the line). false with a message in
// *error when the line cannot be read in exactly one way or an option is
// out of range.
bool parse_parameter_line(const std::string& text, const QvbExists& exists, QvbOptions* options,
                          std::string* error);

// The dots across and lines down of a width or height code; 0 keeps the
// picture's own size. -1 for a code that names nothing.
int qvb_width_for_code(int code);
int qvb_height_for_code(int code);
