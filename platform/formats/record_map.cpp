/*
 * Loads a record file read-only once, at construction. A file up to kReadWholeBytes is read into
 * buffer_, a larger one is mapped, and data_ points at the bytes either way. The descriptor is
 * closed before the constructor returns, since a mapping outlives it. Record gives views into
 * data_, or into paddedLast_ for a padded last record.
 */
#include "platform/formats/record_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/commit/path_for_user.h"
#include "platform/files/file_ops.h"
#include "platform/files/io_error.h"
#include "platform/files/io_trace.h"
#include "platform/formats/record_file.h"

namespace meridax {

RecordMap::RecordMap(const std::filesystem::path& path, std::size_t recordLength)
    : path_(path), recordLength_(recordLength) {
  if (recordLength == 0) throw std::invalid_argument("record length 0");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    // Only the file is absent, so the map stays empty with a count of 0; a missing folder falls
    // through to the throw.
    if (err == ENOENT && FolderExists(FolderOf(path))) {
      missing_ = true;
      return;
    }
    throw IoError("開けません", PathForUser(path), err);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // st starts zeroed, so after a failed fstat S_ISDIR is false and errno is the error taken.
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw IoError("開けません", PathForUser(path), err);
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  if (size_ > 0 && size_ <= kReadWholeBytes) {
    // Mapping and unmapping cost more than reading for the many small per-entity files.
    buffer_.resize(size_);
    std::uint64_t done = 0;
    while (done < size_) {
      const ssize_t n = ::pread(fd, buffer_.data() + done, size_ - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      // Zero bytes before done reaches size_ means the file shrank since fstat.
      if (n <= 0) {
        const int err = n < 0 ? errno : EIO;
        ::close(fd);
        throw IoError("読み込めません", PathForUser(path), err);
      }
      done += static_cast<std::uint64_t>(n);
    }
    data_ = buffer_.data();
    NoteFileRead(path);
  } else if (size_ > 0) {
    void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      const int err = errno;
      ::close(fd);
      throw IoError("読み込めません", PathForUser(path), err);
    }
    data_ = static_cast<const char*>(map);
    NoteFileRead(path);
  }
  ::close(fd);
  count_ = RecordCountOf(size_, recordLength_);
  // The count's rounding can include a record the file only partly holds: with L = 100 and 260
  // bytes the count is 3, the third record starts at byte 200, and its 60 bytes are padded to 100
  // with blanks.
  const std::uint64_t lastStart = count_ > 0 ? (count_ - 1) * recordLength_ : 0;
  if (count_ > 0 && lastStart + recordLength_ > size_) {
    paddedLast_.assign(data_ + lastStart, size_ - lastStart);
    paddedLast_.resize(recordLength_, ' ');
  }
}

RecordMap::~RecordMap() {
  // A set data_ with an empty buffer_ means the bytes were mapped; an empty file leaves data_
  // null, so nothing is unmapped.
  if (data_ && buffer_.empty()) ::munmap(const_cast<char*>(data_), size_);
}

std::string_view RecordMap::Record(std::int64_t n) const {
  if (n < 1 || n > count_) throw std::out_of_range("record number outside the file");
  if (n == count_ && !paddedLast_.empty()) return paddedLast_;
  return {data_ + static_cast<std::uint64_t>(n - 1) * recordLength_, recordLength_};
}

}  // namespace meridax
