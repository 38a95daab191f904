// DOS names on the host file system. A DOS name carries no case, so a
// component that is not found as written is looked up case-insensitively
// in its directory. Only the name itself ever forms the path.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "pc/machine.h"

namespace pc {

static bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that equals `name` without regard to case; when several
// do, the one first in byte order, so the choice does not depend on the
// order the directory lists them in.
static bool find_case_insensitive(const std::string& dir, const std::string& name, std::string* found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) != 0) continue;
        if (!any || std::string(e->d_name) < *found) *found = e->d_name;
        any = true;
    }
    ::closedir(d);
    return any;
}

static std::string dos_to_slashes(const char* dos_name) {
    // A doubled separator names the same directory; it is made one, so the
    // path reads as the host writes paths ("bin/\qvb.exe" is "bin/qvb.exe").
    std::string name;
    for (const char* p = dos_name; *p != '\0'; ++p) {
        const char c = *p == '\\' ? '/' : *p;
        if (c == '/' && !name.empty() && name.back() == '/') continue;
        name.push_back(c);
    }
    // A drive prefix names no directory on the host: "C:\X" is "/X", "C:X" is "X".
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        name.erase(0, 2);
    }
    return name;
}

std::string dos_host_path(const char* dos_name) {
    std::string name = dos_to_slashes(dos_name);
    if (name.empty() || exists(name)) return name;
    std::string path;
    size_t pos = 0;
    if (name[0] == '/') {
        path = "/";
        pos = 1;
    }
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        if (slash == std::string::npos) slash = name.size();
        std::string part = name.substr(pos, slash - pos);
        if (!part.empty()) {
            std::string candidate = path + part;
            std::string match;
            if (part != "." && part != ".." && !exists(candidate) &&
                find_case_insensitive(path, part, &match)) {
                candidate = path + match;
            }
            path = candidate;
        }
        if (slash < name.size()) path += '/';
        pos = slash + 1;
    }
    return path;
}

}  // namespace pc
