// The help box of the single-image viewer.
#pragma once

// Shows the help lines in a box and waits for a key. On the CGA graphics
// screens the list ends after the tenth line (the function keys do not fit
// on 200 lines); on every other screen all sixteen lines are shown.
void show_viewer_help();
