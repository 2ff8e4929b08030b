/*
 * Items go into buf_, and Separator puts a comma before each item after the first of a line.
 * EndLine and Raw write buf_ out once it reaches a megabyte, while the other calls only append. In
 * kAppend mode the descriptor writes at the end of the file. Close flushes and then closes, and
 * the destructor swallows its IoError.
 */
#include "platform/formats/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/commit/staged_files.h"
#include "platform/files/io_error.h"
#include "platform/files/io_trace.h"

namespace meridax {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

}  // namespace

TextWriter::TextWriter(const std::filesystem::path& path, Mode mode) : path_(path) {
  const int flags = O_WRONLY | O_CREAT | (mode == Mode::kAppend ? O_APPEND : 0);
  std::uint64_t size = 0;
  fd_ = OpenOutputFile(path, flags, size);
  if (fd_ < 0) throw IoError("開けません", PathForUser(path), errno);
  // Emptied only when it holds something: a file cut to nothing is written out as soon as it
  // is closed on some file systems, and a staged temporary starts empty anyway.
  if (mode == Mode::kOutput && size > 0 && ::ftruncate(fd_, 0) != 0) {
    // errno is saved here because close can change it.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    throw IoError("開けません", PathForUser(path), error);
  }
}

TextWriter::~TextWriter() {
  try {
    Close();
  } catch (const IoError&) {
  }
}

void TextWriter::Separator() {
  // EndLine resets lineStarted_, so Str("A") then Num(5) gives "A",5 with no leading comma; Raw
  // leaves it as it is.
  if (lineStarted_) buf_.push_back(',');
  lineStarted_ = true;
}

TextWriter& TextWriter::Str(std::string_view text) {
  Separator();
  buf_.push_back('"');
  buf_.append(text);
  buf_.push_back('"');
  return *this;
}

TextWriter& TextWriter::Num(std::int64_t value) {
  Separator();
  char digits[24];
  // 24 bytes hold any int64 in decimal, which takes at most 20 characters with the sign.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  buf_.append(digits, end);
  return *this;
}

TextWriter& TextWriter::Bare(std::string_view text) {
  Separator();
  buf_.append(text);
  return *this;
}

TextWriter& TextWriter::EndLine() {
  buf_.append("\r\n");
  lineStarted_ = false;
  if (buf_.size() >= kBufferBytes) Flush();
  return *this;
}

TextWriter& TextWriter::Raw(std::string_view bytes) {
  buf_.append(bytes);
  if (buf_.size() >= kBufferBytes) Flush();
  return *this;
}

void TextWriter::Flush() {
  if (fd_ < 0) return;
  std::size_t done = 0;
  while (done < buf_.size()) {
    const ssize_t r = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      // A failed write drops the rest of the buffer, so a later Flush or Close does not send it
      // again.
      buf_.clear();
      throw IoError("書き込めません", PathForUser(path_), errno);
    }
    done += static_cast<std::size_t>(r);
  }
  buf_.clear();
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    ::close(fd_);
    // The descriptor is marked closed even after a failed flush, so the destructor does not retry
    // the close.
    fd_ = -1;
    throw;
  }
  // fd_ is marked closed before close is called, so a failed close is not attempted again.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw IoError("閉じられません", PathForUser(path_), errno);
}

}  // namespace meridax
