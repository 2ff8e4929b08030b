#pragma once

// The mechanism's own files (commit_io.cpp): listed, read, written and made held by the files
// that keep them (the commit, the wait marks, the names of ours, recovery, the copy).

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/commit/commit_calls.h"
#include "platform/files/fd.h"
#include "platform/files/io_error.h"

namespace meridax::staging {

// Lists the open folder `fd` from where its listing stands (named `folder` in a failure), in
// blocks of `blockBytes`: a commit lists folders of a hundred thousand files.
template <typename Each>
void ForEachName(int fd, const std::filesystem::path& folder, Each&& each,
                 std::size_t blockBytes = std::size_t{1} << 20) {
  const std::unique_ptr<char[]> block(new char[blockBytes]);
  for (;;) {
    const long n = Retried([&] { return ::syscall(SYS_getdents64, fd, block.get(), blockBytes); });
    if (n < 0) throw IoError("フォルダを読めません", folder, errno);
    if (n == 0) break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(block.get() + at);
      each(*entry);
      at += entry->d_reclen;
    }
  }
}

// A regular file of ours, `name` below the folder `dir` (or AT_FDCWD), opened without
// following a link or waiting on a pipe; none, and why, when nothing stands under the name
// (ENOENT), something else does (EINVAL), or it cannot be opened.
sys::Opened OpenRegularAt(int dir, const char* name, int flags, off_t largest, off_t* size);

std::string ReadWhole(int fd, const std::filesystem::path& path);

// Throws IoError(`failure`, `path`, the cause).
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path,
              const char* failure = "書き込めません");

// Whether the file held open as `fd` is still the one under `name` below `dir`: a sweep may
// have removed it, and the name may stand for another file by now.
bool StillNamed(int fd, int dir, const char* name);

// Creates a file held locked (an owner's record, a commit's mark), with its first lines; none
// when a file of that name stands already. Unnamed until then where the file system allows it, so
// that no sweep ever sees it unheld; else named first and taken at once, and a sweep that comes
// between finds no header and leaves it. A record that cannot be held is no record: the step stops.
// Failures name the folder it is made in, which the user can act on.
Fd CreateHeldFile(const std::filesystem::path& record, std::string_view header);

}  // namespace meridax::staging
