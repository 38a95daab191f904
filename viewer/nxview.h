// The viewer program: what runs between the command line and the exit.
#pragma once

int nxview_main(int argc, char** argv);
