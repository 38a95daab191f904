// The settings copy: one record of the format program's settings record file,
// copied where the format program looks for it.
#include "conversion/conversion.h"
#include "fileaccess/run_settings.h"
#include "fileaccess/slot.h"
#include "fileaccess/wfile.h"
#include "screen/format.h"
#include "screen/message.h"
#include "screen/platform.h"

void copy_settings_record(int n) {
    char path[conversion_path_size];
    format_string_n(path, sizeof path, "%s%s", run_settings().program_directory, "piktshot.&");
    const int slot = slot_open(path, 0);
    if (slot < 0) {
        char shown[conversion_path_size];
        user_file_name(shown, sizeof shown, path);
        message_wait("could not open file: ", shown);
        return;
    }
    int32_t position = int32_t(n) * settings_record_size;
    slot_seek(slot, 0, &position);
    uint8_t record[settings_record_size];
    if (slot_read(slot, record, settings_record_size) == settings_record_size) {
        format_string_n(path, sizeof path, "%s%s", run_settings().intermediate_directory,
                        "piktshot.b&w");
        const int handle = wfile_create(path, 0);
        if (handle >= 0) {
            // A copy not written whole is no settings record: it is deleted,
            // and the run goes on without one, as when it cannot be created.
            const bool written =
                wfile_write(handle, record, settings_record_size) == settings_record_size;
            if (wfile_close(handle) != 0 || !written) {
                file_delete(path);
            }
        }
    } else {
        message_wait("trouble reading file", "piktshot.&");
    }
    slot_close(slot);
}
