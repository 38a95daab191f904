// Starting the format program: the parameter file and the settings copy it
// reads, the program's start with its argument list, the boxes of a failed
// start, and the clean-up of the run's files.
#include "capture/capture_state.h"
#include "conversion/conversion.h"
#include "fileaccess/bytes.h"
#include "fileaccess/run_settings.h"
#include "fileaccess/slot.h"
#include "fileaccess/wfile.h"
#include "screen/box.h"
#include "screen/format.h"
#include "screen/platform.h"

namespace {

const char* const program_missing_lines[] = {
    "The format program qvb.exe could not be found",
    " ",
    "Press any key to continue",
    "",
};

const char* const program_failed_lines[] = {
    "Not enough memory to spawn the format program qvb.exe",
    " ",
    "Refer to technical documentation for instructions",
    "Press any key to continue.",
    "",
};

// Writes the parameter line into its file. A line that could not be written
// whole is reported like a file that could not be created: the format
// program would otherwise be started on a cut line.
int parameter_file_failed(const char* path) {
    char shown[conversion_path_size];
    user_file_name(shown, sizeof shown, path);
    console_print("could not create parameter file:%s\n", shown);
    return 0;
}

int write_parameter_file(const char* path, const char* line) {
    const int handle = wfile_create(path, 0);
    if (handle < 0) {
        return parameter_file_failed(path);
    }
    const int length = string_length(line);
    const bool written = wfile_write(handle, line, length) == length;
    if (wfile_close(handle) != 0 || !written) {
        return parameter_file_failed(path);
    }
    return 1;
}

// Starts the program and waits for it; 1 when it ended with exit code 0.
// A failure is shown in a box, or with the quiet flag ends the viewer at
// once with status 1 (the run's files stay where they are).
int start_format_program(const char* parameter_argument) {
    char program[conversion_path_size];
    format_string_n(program, sizeof program, "%s%s", run_settings().program_directory, "qvb.exe");
    const char* const arguments[] = {"qvb", parameter_argument, nullptr};
    if (spawn_program(program, arguments) == 0) {
        return 1;
    }
    if (file_exists(program) == 0) {
        show_box_wait(program_missing_lines);
    } else if (run_settings().quiet == 0) {
        show_box_wait(program_failed_lines);
    } else {
        end_program(1);
    }
    return 0;
}

void delete_in_intermediate(const char* name) {
    char path[conversion_path_size];
    format_string_n(path, sizeof path, "%s%s", run_settings().intermediate_directory, name);
    file_delete(path);
}

} // namespace

int run_format_program(const char* capture_path, const char* view_options) {
    char handover[conversion_path_size];
    const int copied = make_plain_copy(handover, capture_path);
    capture_state.format_t = 100;
    capture_state.format_b = 0;
    copy_settings_record(0);
    capture_state.text_flag = capture_state.kind == capture_kind_text ? 1 : 0;

    char record_option[8];
    format_string_n(record_option, sizeof record_option, "-p%d", 0);
    // Setting the mode again clears the screen for the format program.
    const uint8_t mode = get_video_mode();
    set_video_mode(mode);

    char line[parameter_line_size];
    format_string_n(line, sizeof line, "%s -i%s -e%s %s %s -t%d -b%d\r\n", handover,
                    run_settings().intermediate_directory, run_settings().program_directory,
                    record_option, view_options, capture_state.format_t, capture_state.format_b);
    // The argument is the parameter file's path behind an at sign.
    char argument[conversion_path_size];
    format_string_n(argument, sizeof argument, "@%s%s", run_settings().intermediate_directory,
                    "nxview.tmp");
    const char* parameter_path = argument + 1;

    int answer = 0;
    if (write_parameter_file(parameter_path, line) == 1) {
        answer = start_format_program(argument);
    }

    file_delete(parameter_path);
    delete_in_intermediate("piktshot.b&w");
    if (copied == 1) {
        file_delete(handover);
    }
    set_video_mode(mode);
    return answer;
}
