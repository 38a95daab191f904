// For tests that run a built program (nxview, hotkey, the tools) as a user
// would: started with an argument list, standard input from /dev/null,
// standard output and error caught in files; the PNG screenshots it writes
// read back as frames.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"

extern char** environ;

namespace pc {

struct ProgramRun {
    int status = -1;      // exit status, or -1 when it could not be run or was killed
    std::string out;
    std::string err;
};

inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads a PNG file as 8-bit RGB; false when it does not read as a PNG.
inline bool read_png_frame(const std::string& path, Frame* frame) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    frame->width = png.width;
    frame->height = png.height;
    frame->rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, frame->rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

// Runs program with args (without argv[0]) in the environment envp, in
// work_dir when it is not empty; scratch_dir takes the files of its standard
// output and error.
inline ProgramRun run_program_file(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& scratch_dir, char* const* envp,
                                   const std::string& work_dir = std::string()) {
    ProgramRun run;
    std::string out_path = scratch_dir + "/stdout.txt";
    std::string err_path = scratch_dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (!work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return run;
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    run.out = read_whole_file(out_path);
    run.err = read_whole_file(err_path);
    return run;
}

// The same in the tests' own environment and directory.
inline ProgramRun run_program_file(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& scratch_dir) {
    return run_program_file(program, args, scratch_dir, environ);
}

}  // namespace pc
