// The conversion run: a capture the display cannot show is handed to the
// format program, and its 1-bit result is viewed.
//
// The run writes its files into the intermediate directory (-I): the
// parameter file "nxview.tmp", the settings copy "piktshot.b&w" and, for a
// scrambled or windowed capture, the plain copy "tempscr.scr"; it deletes
// them when the format program has returned. The format program "qvb.exe"
// and the settings record file "piktshot.&" lie in the program directory
// (-E). The format program leaves its result "view.dat" in the intermediate
// directory; the run views it and deletes it.
#pragma once

enum : int {
    // A path the run hands over or opens: a directory setting (79
    // characters) and a file name fit with room to spare, and so does a
    // capture path of up to 255 characters.
    conversion_path_size = 256,
    // The parameter line: a capture path, both directories, the view options
    // and the numbers, with its CR LF.
    parameter_line_size = 512,
    view_options_size = 48,
    settings_record_size = 272,
    plain_copy_piece = 256,
};

// How the run shows the format program's result: the single-image viewer,
// given by the viewer that starts the conversion.
using ViewImage = int (*)(const char* name);

// Runs the conversion of the capture at the path for the adapter in force
// (an adapter code of the display selection) and shows its result with
// view_image. The capture is closed. The result is not used by the caller.
int convert_capture(const char* capture_path, int adapter, ViewImage view_image);

// Formats the view options for a capture of the adapter group on the adapter
// (an adapter code of detect_adapter): "-v -w11 -h11 ..." for 256-colour
// captures (-h7 on a CGA), "-v -w0 -h0 ..." for every other group.
void format_view_options(char (&buffer)[view_options_size], int adapter_group, int adapter);

// Hands the capture to the format program with the view options, waits for
// it and cleans up after it. 1 when the program ran and ended with exit code
// 0, else 0. With the quiet flag, a program that is there but fails ends the
// viewer with status 1 and leaves the run's files behind.
int run_format_program(const char* capture_path, const char* view_options);

// Makes a plain copy "tempscr.scr" in the intermediate directory when the
// capture is scrambled or lies in a window of a larger file (or when its path
// is too long to hand over). 1 when a copy was made: destination then holds
// the copy's path; else 0 and destination holds the capture path. A capture
// that is itself the copy's file is never overwritten: it is handed over as
// it is. Afterwards the read window is cleared, so every later open sees
// whole files.
int make_plain_copy(char (&destination)[conversion_path_size], const char* capture_path);

// Copies settings record n of "piktshot.&" in the program directory to
// "piktshot.b&w" in the intermediate directory; a missing or short record
// file is reported on the message line.
void copy_settings_record(int n);
