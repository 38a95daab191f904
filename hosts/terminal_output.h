// Where the terminal host's escapes and pictures go: a buffer that is
// flushed to the terminal, or a test's string.
#pragma once

#include <cstddef>
#include <cstring>

namespace pc {

class TermOutput {
  public:
    virtual ~TermOutput() = default;
    void put(const char* bytes, size_t count) { put_bytes(bytes, count); }
    void put(const char* text) { put_bytes(text, std::strlen(text)); }

  protected:
    virtual void put_bytes(const char* bytes, size_t count) = 0;
};

}  // namespace pc
