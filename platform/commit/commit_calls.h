#pragma once

// The mechanism's calls into the kernel, in one style: each returns 0 or why it failed (an
// errno), retried where a signal interrupts it, and never throws; `Fail` names a failure for
// the user, the one way every failure of the mechanism is named. What a caller tolerates (a
// clean-up's ENOENT) it compares with the result.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/files/fd.h"

namespace meridax::staging {

namespace sys {

// An open: the descriptor, or none and why.
struct Opened {
  Fd fd;
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

// O_CLOEXEC is always added.
Opened OpenAt(int dir, const char* name, int flags, mode_t mode = 0);
int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags = 0);
int LinkAt(int fromDir, const char* from, int toDir, const char* to, int flags = 0);
int UnlinkAt(int dir, const char* name, int flags = 0);
int MknodAt(int dir, const char* name, mode_t mode);
int StatxAt(int dir, const char* name, int flags, unsigned mask, struct statx& st);
int FStat(int fd, struct stat& st);
// Whether this process may `mode` (R_OK, W_OK, X_OK) `name` below `dir`.
int AccessAt(int dir, const char* name, int mode);
int FStatAt(int dir, const char* name, struct stat& st, int flags);
int Flock(int fd, int operation);
// Closes a file written: why the close failed (what was written may not have reached the file).
int Close(Fd& fd);
int SyncFs(int fd);
int FSync(int fd);
// A read or write of up to `size` bytes: `done` what was.
int Read(int fd, void* buffer, std::size_t size, std::size_t& done);
int Write(int fd, const void* bytes, std::size_t size, std::size_t& done);
int SeekToStart(int fd);
// openat2(2): RESOLVE_* beneath `dir`; O_CLOEXEC is always added.
Opened OpenAt2(int dir, const char* path, std::uint64_t flags, std::uint64_t resolve);
// The file system's handle of `name` below `dir` (AT_EMPTY_PATH in `flags`: of `dir` itself).
int NameToHandleAt(int dir, const char* name, struct file_handle& handle, int& mount, int flags);
// An extended attribute of the open file `fd`; `size` is what was read.
int FGetXattr(int fd, const char* attribute, void* value, std::size_t capacity, std::size_t& size);
int FSetXattr(int fd, const char* attribute, const void* value, std::size_t size, int flags);
// What was moved or read goes to `done` (0 at the end of the file).
int CopyFileRange(int in, int out, std::size_t most, std::size_t& done);

}  // namespace sys

// Throws IoError(`failure`, `named`, `error`): what failed, the file or folder the user knows it
// by, and why.
[[noreturn]] void Fail(const char* failure, const std::filesystem::path& named, int error);
// The same, with `note` after what it says (what was changed, what to do).
[[noreturn]] void Fail(const char* failure, const std::filesystem::path& named, int error,
                       std::string_view note);

}  // namespace meridax::staging
