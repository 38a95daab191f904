// The scrambled slot: a file and a sequence of seeks and reads. The file is
// stored twice, plain and as a writer of scrambled files stores it, and both
// are read through file slot 0 with the same read window and the same
// operations; every read must deliver the same bytes and every seek pass
// back the same position, and each slot's bytes must be the plain file's own
// at the position it reports.
//
// Input:
//   byte 0      flags: bit 0 the DCX opening (else the capture opening),
//               bits 1-2 the read window (none, an offset alone, an offset
//               and a length of at least 6), bit 3 the scramble key set to
//               the pattern's first 8 bytes (NXVIEW_SCRAMBLE_KEY)
//   bytes 1-2   file length less the opening, 15 bits (the file is
//               longer than the input, so refills and the seek index are
//               reached with small inputs)
//   bytes 3-4   window offset; bytes 5-6 window length
//   byte 7      n, the length of the pattern the file's bytes repeat
//   n bytes     the pattern
//   the rest    operations of 4 bytes: code, then a 24-bit little-endian
//               value; code % 4 = 0 read value % 9000 bytes, 1 to 3 seek
//               from the window start, the current position or the end by
//               the value less 2^23 (scaled down when it is large)
// The input begins with its fault plan (fuzz_support.h), which the
// scrambled file's reading meets: every byte it delivers must still be the
// plain file's at the place it reports, and after a failure a seek from
// the start or the end must bring it back to the plain file's results.
// Afterwards the seek index's restart points are checked against the file,
// and the descrambling passes against each other.
// NX_FUZZ_VERBOSE in the environment lists the operations and their results.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileaccess/scramble.h"
#include "fileaccess/scramble_state.h"
#include "fileaccess/seek_index.h"
#include "fileaccess/slot.h"
#include "fileaccess/slot_state.h"
#include "fuzz/fuzz_support.h"
#include "pc/machine.h"

namespace {

constexpr size_t head_size = 8;
constexpr size_t op_size = 4;
constexpr size_t op_limit = 200;
constexpr int read_limit = 9000;

struct Op {
    int code;
    int32_t value;
};

// What one pass over a file gave, per operation: the count or position, the
// bytes a read delivered, and whether the slot stood at a known place before
// it. After a refused seek the slot has no data and no place a caller was
// told of, so a seek from the current position then counts from wherever
// the buffering left the file, which differs between a plain and a
// scrambled slot; such results are checked against the file's bytes but not
// compared with each other until a seek from the start or the end.
struct Pass {
    bool opened = false;
    bool open_faulted = false;  // a fault fired while the slot was opened
    int scrambled_flag = 0;
    std::vector<int32_t> results;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<bool> anchored;
};

int32_t seek_value(uint32_t raw) {
    int32_t v = int32_t(raw) - (1 << 23);
    // Most seeks that matter land within a few times the file length; the
    // far ones keep their sign and reach a little beyond.
    if (v > 200000 || v < -200000) {
        v /= 64;
    }
    return v;
}

// Runs the operations on the file in slot 0 and checks each read against the
// plain file's bytes at the position the slot reports, with the window's
// offset added.
// The seek index of the scrambled file, after the operations: for each
// place an operation named, the restart point index_restart gives lies at or
// before it, and descrambling the stored file from there with the state it
// restores gives the plain file's bytes. (Last, as it changes the reading
// state the slot reads with.)
void check_restart_points(int slot, const std::vector<uint8_t>& stored,
                          const std::vector<uint8_t>& model, const std::vector<Op>& ops) {
    const FileSlot* s = slot_in_use(slot);
    const int32_t window = s == nullptr ? 0 : s->window_offset;
    for (const Op& op : ops) {
        const int64_t target = int64_t(window) + (op.value < 0 ? -int64_t(op.value) : op.value);
        if (target > int64_t(stored.size()) || target > INT32_MAX) {
            continue;
        }
        const int32_t restart = index_restart(int32_t(target), slot);
        fuzz::check(restart >= window && restart <= target,
                    "a restart point after its target, or before the window");
        const size_t n = std::min<size_t>(64, stored.size() - size_t(restart));
        std::vector<uint8_t> plain(n);
        descramble_bytes(stored.data() + restart, plain.data(), int(n));
        fuzz::check(std::equal(plain.begin(), plain.end(), model.begin() + restart),
                    "a restart point whose state does not descramble the file there");
    }
}

// The descrambling passes give the same bytes and leave the same state, in
// place and apart, from any state: descramble_bytes uses the widest the
// processor has, the others stand in where it has none.
void check_passes(const std::vector<uint8_t>& stored, uint32_t seed) {
    scramble_set_read_key(scramble_key());
    const uint8_t* pad = scramble_state.read.pad;
    const DescrambleCursor start{seed % scramble_counter_values, uint8_t(seed >> 8)};
    std::vector<uint8_t> in_place = stored;
    DescrambleCursor a = start;
    descramble_pass_bytes(pad, in_place.data(), in_place.data(), int(in_place.size()), &a);
    std::vector<uint8_t> apart(stored.size());
    DescrambleCursor b = start;
    descramble_pass_words(pad, stored.data(), apart.data(), int(stored.size()), &b);
    fuzz::check(in_place == apart && a.counter == b.counter && a.chain == b.chain,
                "the byte and word descrambling passes disagree");
#if NX_DESCRAMBLE_SSE2
    std::vector<uint8_t> wide = stored;
    DescrambleCursor c = start;
    descramble_pass_sse2(pad, wide.data(), wide.data(), int(wide.size()), &c);
    fuzz::check(in_place == wide && a.counter == c.counter && a.chain == c.chain,
                "the byte and SSE2 descrambling passes disagree");
#endif
}

Pass run(const std::string& path, const std::vector<Op>& ops, int32_t* offset, int32_t* length,
         const std::vector<uint8_t>& model, const std::vector<uint8_t>* stored = nullptr) {
    slots_reset();
    scramble_reset();
    slot_use_window(offset, length);
    Pass pass;
    const int slot = slot_open(path.c_str(), 0);
    pass.opened = slot == 0;
    pass.open_faulted = fuzz::any_fault_fired();
    if (slot < 0) {
        return pass;
    }
    fuzz::check(slot == 0, "the first open takes slot 0");
    pass.scrambled_flag = scramble_file_flag();
    std::vector<uint8_t> buffer(read_limit);
    const size_t window = size_t(*offset);
    // The position the slot stands at, as its seeks report it and its reads
    // advance it; negative after a refused seek.
    int64_t where = 0;
    bool anchored = true;
    bool faulted = pass.open_faulted;
    const bool verbose = std::getenv("NX_FUZZ_VERBOSE") != nullptr;
    if (verbose) {
        std::fprintf(stderr, "%s: %zu bytes, window offset %d length %d, extent %d\n", path.c_str(),
                     model.size(), int(*offset), int(*length), int(slot_in_use(slot)->extent));
    }
    for (const Op& op : ops) {
        // After an operation a fault made fail, the slot's place is the
        // failure's, not the plain file's; a seek from the start or the end
        // that no fault touched brings it back.
        const unsigned faults_before = pc::faults_fired();
        pass.anchored.push_back(anchored && !faulted);
        if (verbose) {
            static const char* const names[] = {"read", "seek set", "seek cur", "seek end"};
            std::fprintf(stderr, "  at %lld: %s %d\n", (long long)where, names[op.code],
                         int(op.value));
        }
        if (op.code == 0) {
            const int got = slot_read(slot, buffer.data(), int(op.value));
            fuzz::check(got >= 0 && got <= op.value, "a read delivers 0 to n bytes");
            pass.results.push_back(got);
            pass.bytes.emplace_back(buffer.begin(), buffer.begin() + got);
            if (got > 0) {
                fuzz::check(where >= 0, "a read delivered bytes after a refused seek");
                const size_t at = window + size_t(where);
                fuzz::check(at + size_t(got) <= model.size(), "a read delivered past the file");
                fuzz::check(std::memcmp(buffer.data(), model.data() + at, size_t(got)) == 0,
                            "a read delivered bytes that are not the plain file's");
            }
            where += got;
            if (verbose) {
                std::fprintf(stderr, "    got %d\n", got);
            }
        } else {
            int32_t position = op.value;
            slot_seek(slot, op.code - 1, &position);
            pass.results.push_back(position);
            pass.bytes.emplace_back();
            where = position;
            if (verbose) {
                std::fprintf(stderr, "    at %d\n", int(position));
            }
            if (position < 0) {
                anchored = false;
            } else if (op.code != 2) {
                anchored = true;
                faulted = false;
            }
        }
        if (pc::faults_fired() != faults_before) {
            faulted = true;
            pass.anchored.back() = false;
        }
    }
    if (stored != nullptr && pass.scrambled_flag == 1) {
        check_restart_points(slot, *stored, model, ops);
    }
    slot_close(slot);
    fuzz::check(scramble_file_flag() == 0, "closing slot 0 clears the scrambled-file flag");
    return pass;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
    const fuzz::Input in = fuzz::take_fault_plan(raw, raw_size);
    const uint8_t* data = in.data;
    const size_t size = in.size;
    if (size < head_size) {
        return 0;
    }
    const int flags = data[0];
    const size_t length = size_t(data[1] | (data[2] << 8)) & 0x7FFF;
    int32_t offset = int32_t(data[3] | (data[4] << 8));
    int32_t window_length = int32_t(data[5] | (data[6] << 8));
    const size_t pattern_size = data[7];
    if (size < head_size + pattern_size) {
        return 0;
    }
    const uint8_t* pattern = data + head_size;
    // The scramble key of the setting: the built-in one, or the pattern's
    // first 8 bytes (refused, with a message, unless they are 8 printable
    // characters).
    const bool own_key = (flags & 8) != 0 && pattern_size >= scramble_key_size;
    if (own_key) {
        const std::string key(reinterpret_cast<const char*>(pattern), scramble_key_size);
        setenv("NXVIEW_SCRAMBLE_KEY", key.c_str(), 1);
    }
    scramble_key_forget();
    switch ((flags >> 1) & 3) {
    case 0:
        offset = 0;
        window_length = 0;
        break;
    case 1: window_length = 0; break;
    default:
        // A window shorter than the six bytes of an opening cannot be told
        // scrambled (and holds no capture or DCX header either way).
        if (window_length < 6) {
            window_length = 6;
        }
        break;
    }

    // The plain bytes: the opening, then the pattern over and over, each
    // round changed a little so that equal stretches do not hide a wrong
    // offset.
    std::vector<uint8_t> plain(6 + length);
    std::memcpy(plain.data(), scrambled_openings[(flags & 1) ? opening_dcx : opening_capture],
                opening_size);
    for (size_t i = 0; i < length; ++i) {
        const uint8_t p = pattern_size > 0 ? pattern[i % pattern_size] : 0;
        plain[6 + i] = uint8_t(p + (pattern_size > 0 ? i / pattern_size : i) * 7);
    }
    // Before the window start: bytes of no file the viewer knows.
    std::vector<uint8_t> junk(static_cast<size_t>(offset));
    for (size_t i = 0; i < junk.size(); ++i) {
        junk[i] = uint8_t(i * 13 + 1);
    }
    std::vector<uint8_t> plain_file = junk;
    plain_file.insert(plain_file.end(), plain.begin(), plain.end());
    std::vector<uint8_t> scrambled_file = junk;
    const std::vector<uint8_t> stored = fuzz::scrambled(plain.data(), plain.size());
    scrambled_file.insert(scrambled_file.end(), stored.begin(), stored.end());

    std::vector<Op> ops;
    for (size_t at = head_size + pattern_size; at + op_size <= size && ops.size() < op_limit;
         at += op_size) {
        const uint32_t raw = uint32_t(data[at + 1] | (data[at + 2] << 8) | (data[at + 3] << 16));
        Op op;
        op.code = data[at] % 4;
        op.value = op.code == 0 ? int32_t(raw % read_limit) : seek_value(raw);
        ops.push_back(op);
    }

    pc::machine_reset();
    const std::string plain_path = fuzz::scratch_path("plain.scr");
    const std::string scrambled_path = fuzz::scratch_path("scrambled.scr");
    fuzz::write_file(plain_path, plain_file.data(), plain_file.size());
    fuzz::write_file(scrambled_path, scrambled_file.data(), scrambled_file.size());

    // The plain file read as the model, the scrambled one with the faults.
    const Pass expected = run(plain_path, ops, &offset, &window_length, plain_file);
    pc::MachineConfig config;
    config.faults = in.faults;
    pc::machine_reset(config);
    const Pass got = run(scrambled_path, ops, &offset, &window_length, plain_file, &scrambled_file);
    check_passes(scrambled_file, fuzz::input_hash(raw, raw_size));
    if (own_key) {
        unsetenv("NXVIEW_SCRAMBLE_KEY");
        scramble_key_forget();
    }
    fuzz::check(expected.opened == got.opened || got.open_faulted,
                "one file opened and the other did not");
    if (!expected.opened || !got.opened) {
        return 0;
    }
    fuzz::check(expected.scrambled_flag == 0, "a plain file was taken as scrambled");
    fuzz::check(got.scrambled_flag == 1 || got.open_faulted, "a scrambled file was not recognised");
    for (size_t i = 0; i < ops.size(); ++i) {
        if (!expected.anchored[i] || !got.anchored[i]) {
            continue;
        }
        fuzz::check(expected.results[i] == got.results[i],
                    "a read or seek of the scrambled file differs from the plain file's");
        fuzz::check(expected.bytes[i] == got.bytes[i],
                    "the scrambled file delivered other bytes than the plain file");
    }
    return 0;
}
