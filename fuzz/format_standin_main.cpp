// fuzz_format_standin: the format program as the fuzz targets' conversions
// meet it, "qvb.exe" in their program directory. Started as nxview starts
// the format program (argument 1 "@" and the parameter file's path), it
// records into the program directory what it was handed:
//   ran       the parameter line
//   handed    the bytes of the capture it was handed, when it could read it
//   settings  the settings copy, when there is one
// and then, when it could read the capture, leaves a small work file
// "view.dat" in the intermediate directory and ends with exit code 0, unless
// the capture's last byte is a multiple of 5: then it ends with exit code 1
// and leaves nothing, as a format program that fails.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string host_path(std::string dos_path) {
    for (char& c : dos_path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return dos_path;
}

bool read_all(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] != '@') {
        return 2;
    }
    std::string line;
    if (!read_all(host_path(argv[1] + 1), &line)) {
        return 2;
    }
    std::istringstream words(line);
    std::string capture;
    std::string word;
    std::string intermediate;
    std::string program;
    words >> capture;
    while (words >> word) {
        if (word.rfind("-i", 0) == 0) {
            intermediate = host_path(word.substr(2));
        } else if (word.rfind("-e", 0) == 0) {
            program = host_path(word.substr(2));
        }
    }
    write_all(program + "ran", line);
    std::string settings;
    if (read_all(intermediate + "piktshot.b&w", &settings)) {
        write_all(program + "settings", settings);
    }
    std::string bytes;
    if (!read_all(host_path(capture), &bytes)) {
        return 1;
    }
    write_all(program + "handed", bytes);
    if (bytes.empty() || uint8_t(bytes.back()) % 5 == 0) {
        return 1;
    }
    // A work file of a few rows made of the capture's bytes.
    const int row_bytes = 1 + int(bytes.size() % 37);
    const int rows = 1 + int(bytes.size() % 53);
    std::string view = "workfile";
    view += char(row_bytes);
    view += char(0);
    view += char(rows);
    view += char(0);
    view += char(1);
    for (int i = 0; i < row_bytes * rows; ++i) {
        view += bytes[size_t(i) % bytes.size()];
    }
    write_all(intermediate + "view.dat", view);
    return 0;
}
