// The message line, row 24 of the character grid: messages that wait for a
// key and are then erased, and a status line that stays until replaced.
// Messages are shown in message_attr and erased with blanks in erase_attr.
#pragma once

#include <cstdint>

// Shows text1, a blank and text2 (at most 79 characters in all) on row 24
// from column 0, waits for a key (which is discarded) and overwrites the same
// length with blanks.
void message_wait(const char* text1, const char* text2);
// message_wait(text, n in decimal).
void message_wait_number(const char* text, int n);

// Replaces the status line: blanks the previous one's length, then shows
// text1, a blank and text2 (at most 119 characters; the screen cuts it at its
// right edge). Does not wait.
void status_line(const char* text1, const char* text2);
// status_line(text, n in decimal).
void status_number(const char* text, int n);
// The length of the status line shown on row 24, 0 when none.
uint16_t status_length();
// The row the message line is on: 24, or the last whole row of cells on a
// graphics screen too short for 25 (row 15 of a 200-line screen).
int message_row();

// Forgets the status line (status_length 0); tests call it.
void message_reset();
