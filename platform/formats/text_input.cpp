// The readers of text files: opened read-only, never through the writers' open.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/commit/path_for_user.h"
#include "platform/files/file_ops.h"
#include "platform/files/io_error.h"
#include "platform/files/io_trace.h"
#include "platform/formats/text_file.h"

namespace meridax {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

}  // namespace

TextInput::TextInput(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    // Only the file is absent, so fd_ stays -1 and eof_ is set; Fill then never reads and the
    // input is empty.
    if (err == ENOENT && FolderExists(FolderOf(path))) {
      eof_ = true;
      return;
    }
    throw IoError("開けません", PathForUser(path), err);
  }
  NoteFileRead(path);
}

TextInput::~TextInput() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextInput::Fill() {
  if (eof_) return false;
  // Fill replaces the buffer, so it runs only once pos_ has passed every byte; a zero-byte read
  // sets eof_, and no read follows it.
  buf_.resize(kBufferBytes);
  for (;;) {
    const ssize_t r = ::read(fd_, buf_.data(), kBufferBytes);
    if (r < 0) {
      if (errno == EINTR) continue;
      buf_.clear();
      pos_ = 0;
      throw IoError("読み込めません", PathForUser(path_), errno);
    }
    buf_.resize(static_cast<std::size_t>(r));
    pos_ = 0;
    if (r == 0) eof_ = true;
    return r > 0;
  }
}

int TextInput::Peek() {
  if (pos_ >= buf_.size() && !Fill()) return -1;
  // The byte goes through unsigned char, so 0xFF reads as 255 and never as the -1 that marks the
  // end.
  return static_cast<unsigned char>(buf_[pos_]);
}

int TextInput::Get() {
  const int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

bool TextInput::AtEnd() {
  return Peek() < 0;
}

std::string ItemReader::Next() {
  std::string item;
  while (Peek() == ' ' || Peek() == '\t') Get();
  if (Peek() == '"') {
    Get();
    bool closed = false;
    // The quoted part ends at the first quote; commas and line ends before that quote stay in the
    // item, and with no closing quote it runs to the end of the file.
    for (int c = Get(); c >= 0; c = Get()) {
      if (c == '"') {
        closed = true;
        break;
      }
      item.push_back(static_cast<char>(c));
    }
    std::string rest;
    // Collects the text after the closing quote up to the delimiter, then drops its trailing
    // blanks.
    while (Peek() >= 0 && Peek() != ',' && Peek() != '\r' && Peek() != '\n') {
      rest.push_back(static_cast<char>(Get()));
    }
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    if (!closed || !rest.empty()) {
      // Not cut short to another item: as it stands, quotes and all.
      item.insert(0, 1, '"');
      // For "AB"CD the item becomes "AB"CD, and for "AB with no closing quote it becomes "AB.
      if (closed) item.append(1, '"').append(rest);
    }
  } else {
    while (Peek() >= 0 && Peek() != ',' && Peek() != '\r' && Peek() != '\n') {
      item.push_back(static_cast<char>(Get()));
    }
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
  }
  const int delimiter = Get();
  // CR LF counts as one line end, and a lone CR or LF ends the line by itself.
  if (delimiter == '\r' && Peek() == '\n') Get();
  // At the end of the file, Next returns an empty item with kFile.
  lastEnd_ = delimiter == ',' ? End::kComma : delimiter < 0 ? End::kFile : End::kLine;
  return item;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  // After the last line break Peek finds the end, so a file ending in CR LF gives no extra empty
  // line.
  if (AtEnd()) return false;
  for (int c = Get(); c >= 0; c = Get()) {
    if (c == '\r') {
      if (Peek() == '\n') Get();
      break;
    }
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  return true;
}

}  // namespace meridax
