// The hot-key setup program: what runs between the command line and the exit.
#pragma once

int hotkey_main(int argc, char** argv);
