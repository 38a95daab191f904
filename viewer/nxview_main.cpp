/*
 * Starts nxview_main through pc::run_program and returns its result as exit status.
 */
#include "hosts/run.h"
#include "viewer/nxview.h"

int main(int argc, char** argv) { return pc::run_program(argc, argv, nxview_main, "nxview"); }
