// The notices the user answers with a key (a waiting message, a box), handed
// to the machine once the key is read, so that a host without a screen can
// tell them when the run ends right after one.
#pragma once

// The two texts of a message, joined by a blank.
void notice_message(const char* text1, const char* text2);
// The lines of a box (a line list), joined by " / "; blank lines left out.
void notice_box(const char* const* lines);
