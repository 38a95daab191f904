// Faults of the DOS file services, for tests and fuzzing: a fault plan makes
// the n-th create, open, read, write, seek, close, delete or rename (of one
// kind, or of any kind) fail as a full disk, a missing file or a failing
// device makes it fail on DOS. Every file service of the machine asks the
// plan first (dos_fault); with no plan, nothing ever fails by it.
//
// What each error does:
//   full     a write writes half its bytes (a short write, as DOS reports a
//            full disk) and the disk stays full: every later write writes
//            nothing; a create is refused (access denied: no room for the
//            directory entry). It applies to creates and writes only.
//   missing  an open, delete or rename finds no file (file not found), a
//            create no directory (path not found), a read, write, seek or
//            close no open file (invalid handle).
//   device   the operation fails as on a drive that does not answer (read
//            fault, write fault, general failure).
// A failing open or create gives no handle; a failing read or write reports
// -1; a failing seek its error code with the position all ones; a failing
// close still frees the handle and reports -1; a failing delete or rename
// leaves the file where it was.
//
// The text form, as --fault takes it: entries separated by commas, each
// "kind:n" or "kind:n:error", kind one of create open read write seek close
// delete rename any, n from 1 (the first such operation), error one of full
// missing device. Without an error: full for create and write, missing for
// open, delete and rename, device for the others and for any. An entry of
// kind any with the error full counts creates and writes only.
//   write:3          the third write is short and the disk fills
//   open:1:device    the first open fails
//   any:40,delete:1  the 40th operation fails, and so does the first delete
#pragma once

#include <cstdint>
#include <string>

namespace pc {

enum class FaultOp : uint8_t { any, create, open, read, write, seek, close, remove, rename };
enum class FaultError : uint8_t { device, missing, full };

constexpr unsigned fault_op_count = 9;
constexpr unsigned fault_error_count = 3;
constexpr unsigned fault_plan_size = 4;

struct FaultEntry {
    FaultOp op = FaultOp::any;
    FaultError error = FaultError::device;
    uint32_t nth = 0;  // 0: the entry is not used
};

struct FaultPlan {
    FaultEntry entry[fault_plan_size];
    bool empty() const;
};

// The names of the text form ("delete" for FaultOp::remove).
const char* fault_op_name(FaultOp op);
const char* fault_error_name(FaultError error);
// The error an entry without one names.
FaultError fault_default_error(FaultOp op);
// Whether the error can make an operation of this kind fail (full: creates
// and writes; for any, some kind).
bool fault_applies(FaultOp op, FaultError error);

// The plan of the text form; false with the reason when the text is not
// one. An empty text is the empty plan.
bool parse_fault_plan(const std::string& text, FaultPlan* plan, std::string* error);
std::string fault_plan_text(const FaultPlan& plan);

// A fault that fired in this run: its entry and what it hit, the host path
// of the file named or of the file the handle is open on.
struct FaultFired {
    FaultOp op;  // the operation's own kind, never any
    FaultError error;
    uint32_t nth;  // of the entry that fired
    char path[256];
};

// The faults fired since the machine was reset (each entry fires once), in
// the order they fired.
unsigned faults_fired();
const FaultFired& fault_fired(unsigned i);

// Asked by each file service before it acts: 0 to go on, or the DOS error
// the operation fails with. name is the DOS name of a create, open, delete
// or rename, fd the host descriptor of a read, write, seek or close.
int dos_fault(FaultOp op, const char* name, int fd);

// Whether a fault of the error full has filled the disk.
bool dos_disk_full();

}  // namespace pc
