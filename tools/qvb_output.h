// Writing the view file "view.dat" in the intermediate directory: a work
// file (the "workfile" header, then the 1-bit rows uncompressed). It is
// written under a name of its own first ("qvbview.tmp") and renamed to
// "view.dat" only when it is complete, so no half-written view file is ever
// left behind; a failure removes the temporary file.
#pragma once

#include <string>

#include "tools/qvb_picture.h"

// The DOS paths of the view file and its temporary name.
std::string view_file_path(const std::string& intermediate);
std::string view_temporary_path(const std::string& intermediate);

// The 13-byte header and the rows.
std::string work_file_bytes(const BitImage& image);

// false with a message when the file could not be written whole.
bool write_view_file(const std::string& intermediate, const BitImage& image, std::string* error);
