// A notice is handed over with the blanks that lay it out on the screen taken
// out (the centring blanks of a box line, the blank a message's first text
// ends in before the join adds another), so it reads as one line of words.
#include "screen/notice.h"

#include "pc/machine.h"
#include "screen/box.h"

namespace {

// The longest notice: a box of box_lines_max lines of box_line_length_max
// characters and their separators.
constexpr int notice_max = box_lines_max * (box_line_length_max + 3);

struct NoticeText {
    char text[notice_max + 1];
    int length;
};

void append_char(NoticeText* n, char c) {
    if (n->length < notice_max) {
        n->text[n->length++] = c;
    }
    n->text[n->length] = '\0';
}

// Appends the words of text, one blank between them, behind separator when
// something comes before them. A text of blanks alone adds nothing.
void append_words(NoticeText* n, const char* text, const char* separator, int limit) {
    bool first = true;
    int i = 0;
    while (i < limit && text[i] != '\0') {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const char* between = first ? (n->length > 0 ? separator : "") : " ";
        for (int k = 0; between[k] != '\0'; ++k) {
            append_char(n, between[k]);
        }
        while (i < limit && text[i] != '\0' && text[i] != ' ') {
            append_char(n, text[i++]);
        }
        first = false;
    }
}

}  // namespace

void notice_message(const char* text1, const char* text2) {
    NoticeText n{};
    append_words(&n, text1, " ", notice_max);
    append_words(&n, text2, " ", notice_max);
    pc::program_notice(n.text);
}

void notice_box(const char* const* lines) {
    NoticeText n{};
    for (int i = 0; i < box_lines_max && lines[i][0] != '\0'; ++i) {
        append_words(&n, lines[i], " / ", box_line_length_max);
    }
    pc::program_notice(n.text);
}
