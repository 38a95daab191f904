/*
 * Replaces the intermediate directory setting with a directory made inside it, so it has to run
 * after scan_options, which fills both the setting and the refused text read here.
 */
#include "viewer/run_directory.h"

#include "fileaccess/bytes.h"
#include "fileaccess/run_settings.h"
#include "screen/message.h"
#include "screen/platform.h"
#include "viewer/settings.h"

int use_run_directory() {
    const char* parent = run_settings().intermediate_directory;
    const char* refused = refused_intermediate_directory();
    // A name cut to fit would name some other directory.
    if (refused != nullptr ||
        string_length(parent) + run_directory_name_length + 1 > int(directory_size)) {
        // After a refusal the setting still holds its earlier value, so the typed text is shown
        // instead of it.
        message_wait("intermediate directory name too long:",
                     refused != nullptr ? refused : parent);
        return 0;
    }
    char dir[directory_size];
    if (make_run_directory(parent, dir, directory_size) == 1) {
        settings_set_intermediate_directory(dir);
    }
    return 1;
}
