#include "hotkey/hotkey.h"
#include "hosts/run.h"

int main(int argc, char** argv) { return pc::run_program(argc, argv, hotkey_main, "hotkey"); }
