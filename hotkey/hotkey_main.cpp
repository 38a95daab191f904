#include "hotkey/hotkey.h"
#include "pc/run.h"

int main(int argc, char** argv) { return pc::run_program(argc, argv, hotkey_main, "hotkey"); }
