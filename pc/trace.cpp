// The event trace: one line per platform event, flushed at once so that a
// run that ends abruptly still leaves every line it reached.
#include <cstdarg>
#include <cstdio>

#include "pc/machine.h"

namespace pc {

static FILE* trace_file = nullptr;

bool set_trace_file(const std::string& path) {
    if (trace_file != nullptr) {
        std::fclose(trace_file);
        trace_file = nullptr;
    }
    if (path.empty()) return true;
    trace_file = std::fopen(path.c_str(), "w");
    return trace_file != nullptr;
}

void trace(const char* fmt, ...) {
    if (trace_file == nullptr) return;
    va_list args;
    va_start(args, fmt);
    std::vfprintf(trace_file, fmt, args);
    va_end(args);
    std::fputc('\n', trace_file);
    std::fflush(trace_file);
}

}  // namespace pc
