// The run's own directory for its intermediate files: the work files of the
// multi-page viewer and the files of a conversion. Runs that share a
// directory never see each other's files there.
#pragma once

// Makes the run's directory inside the intermediate directory (-I, or the
// current one) and makes it the intermediate directory of the run. An
// intermediate directory too long to hold the run's directory as well, in
// the 80 bytes of the setting, is refused with a message on the message line
// and a key, and the answer is 0: the run ends. When the directory cannot be
// made (no such directory, no right to write there) the setting stays as it
// is and the answer is 1: the files that would go there fail where they are
// made, with their own messages.
int use_run_directory();
