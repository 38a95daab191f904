// The notices a program shows the user, kept for the host: the last one, and
// whether a key has been read since.
#include "pc/machine_state.h"

namespace pc {

void notice_reset() {
    machine().notice.text[0] = '\0';
    machine().notice.standing = false;
}

void program_notice(const char* text) {
    Notice& n = machine().notice;
    unsigned i = 0;
    for (; i + 1 < notice_size && text[i] != '\0'; ++i)
        n.text[i] = text[i];
    n.text[i] = '\0';
    n.standing = true;
    trace("notice %s", n.text);
}

const char* standing_notice() {
    const Notice& n = machine().notice;
    return n.standing ? n.text : nullptr;
}

}  // namespace pc
