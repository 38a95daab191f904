/*
 * Hands the command line and hotkey_main to pc::run_program, under the name "hotkey".
 */
#include "hosts/run.h"
#include "hotkey/hotkey.h"

int main(int argc, char** argv) { return pc::run_program(argc, argv, hotkey_main, "hotkey"); }
