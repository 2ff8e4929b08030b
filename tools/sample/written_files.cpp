#include "tools/sample/written_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "platform/files/file_ops.h"
#include "platform/files/io_error.h"
#include "tools/sample/below.h"

namespace meridax::sample {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader =
    "meridax-sample: the files a sample world wrote here; a new world replaces or removes "
    "these and no other";

std::string Listed(const std::vector<fs::path>& files) {
  std::string text;
  const std::size_t shown = std::min<std::size_t>(files.size(), 5);
  for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + files[i].string();
  if (files.size() > shown) text += " and " + std::to_string(files.size() - shown) + " more";
  return text;
}

// Every entry of a folder but the folders in it; none for a missing folder.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return files;
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    const fs::file_type type = it->symlink_status(typeEc).type();
    if (typeEc || type != fs::file_type::directory) files.push_back(it->path());
  }
  if (ec) throw IoError("フォルダの一覧を読めません", folder, ec.value());
  return files;
}

// The records being written to, with the lock their appends take.
std::mutex& TakingLock() {
  static std::mutex lock;
  return lock;
}
std::vector<WrittenFiles*>& Taking() {
  static std::vector<WrittenFiles*> taking;
  return taking;
}

std::string Line(std::uint64_t size, std::int64_t time, const std::string& path) {
  return std::to_string(size) + '\t' + std::to_string(time) + '\t' + path + '\n';
}

}  // namespace

ForeignFiles::ForeignFiles(const std::vector<fs::path>& files)
    : std::runtime_error("nothing written: " + Listed(files) +
                         " stand where the sample world goes, and no sample world wrote them there "
                         "(it replaces none of them; choose a folder without them)") {}

WrittenFiles::WrittenFiles(fs::path folder, fs::path record, bool byName)
    : folder_(std::move(folder)), record_(std::move(record)), byName_(byName) {
  struct stat st;
  if (::lstat(record_.c_str(), &st) != 0) return;
  const std::optional<std::string> text =
      ReadBelow(record_.parent_path(), record_.filename().string());
  std::istringstream in(text.value_or(""));
  std::string line;
  if (!text || !std::getline(in, line) || line != kHeader) {
    recordForeign_ = true;
    return;
  }
  while (std::getline(in, line)) {
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    Entry e;
    e.path = line.substr(b + 1);
    // A path that leaves the folder, or passes a link, names no file of ours.
    if (!StaysInside(e.path)) continue;
    try {
      e.size = std::stoull(line.substr(0, a));
      e.time = std::stoll(line.substr(a + 1, b - a - 1));
    } catch (const std::exception&) {
      continue;  // a line of no file: nothing is ours by it
    }
    entries_.push_back(std::move(e));
  }
  Index();
}

void WrittenFiles::Index() {
  byKey_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) byKey_.emplace(Key(entries_[i].path), i);
}

std::string WrittenFiles::Relative(const fs::path& path) const {
  return path.lexically_relative(folder_).generic_string();
}

std::string WrittenFiles::Key(const std::string& relative) const {
  if (!byName_) return relative;
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

bool WrittenFiles::Claims(const std::string& relative, const struct stat& st) const {
  if (!S_ISREG(st.st_mode)) return false;
  const std::int64_t time = Nanoseconds(st.st_mtim);
  const auto [from, to] = byKey_.equal_range(Key(relative));
  return std::any_of(from, to, [&](const auto& keyed) {
    const Entry& e = entries_[keyed.second];
    return e.time >= 0 && e.time == time && e.size == static_cast<std::uint64_t>(st.st_size);
  });
}

bool WrittenFiles::Ours(const fs::path& path) const {
  const std::string relative = Relative(path);
  const std::optional<struct stat> st = StatBelow(folder_, relative);
  return st && Claims(relative, *st);
}

std::vector<fs::path> WrittenFiles::Foreign(const std::vector<fs::path>& paths,
                                            const std::vector<fs::path>& everyFileIn) const {
  std::set<fs::path> foreign;
  for (const fs::path& p : paths) {
    // Also what stands there through a linked folder: the world is not written through it.
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0 && !Ours(p)) foreign.insert(p);
  }
  for (const fs::path& folder : everyFileIn) {
    for (const fs::path& p : FilesIn(folder)) {
      if (!Ours(p)) foreign.insert(p);
    }
  }
  if (recordForeign_) foreign.insert(record_);
  return {foreign.begin(), foreign.end()};
}

void WrittenFiles::Take(const std::vector<fs::path>& paths,
                        const std::vector<fs::path>& everyFileIn) {
  std::set<std::string> taken;
  for (const fs::path& p : paths) taken.insert(Relative(p));
  std::set<std::string> doomed;
  for (const Entry& e : entries_) {
    if (!taken.count(e.path) && Ours(folder_ / e.path)) doomed.insert(e.path);
  }
  for (const fs::path& folder : everyFileIn) {
    for (const fs::path& p : FilesIn(folder)) {
      if (!taken.count(Relative(p)) && Ours(p)) doomed.insert(Relative(p));
    }
  }
  for (const std::string& p : doomed) RemoveBelow(folder_, p);
  // Each path as being written, and one of ours that stands there as it stands: a generation
  // cut short before it rewrote the file leaves it ours.
  std::vector<Entry> entries;
  for (const std::string& p : taken) {
    const std::optional<struct stat> st = StatBelow(folder_, p);
    if (st && Claims(p, *st)) {
      entries.push_back({p, static_cast<std::uint64_t>(st->st_size), Nanoseconds(st->st_mtim)});
    }
    entries.push_back({p, 0, -1});
  }
  entries_ = std::move(entries);
  Index();
  Save();
  const std::lock_guard<std::mutex> hold(TakingLock());
  if (!taking_) Taking().push_back(this);
  taking_ = true;
}

WrittenFiles::~WrittenFiles() {
  const std::lock_guard<std::mutex> hold(TakingLock());
  std::erase(Taking(), this);
}

void WrittenFiles::Wrote(const std::string& relative) {
  const std::optional<struct stat> st = StatBelow(folder_, relative);
  if (!st || !S_ISREG(st->st_mode)) return;
  const std::string line =
      Line(static_cast<std::uint64_t>(st->st_size), Nanoseconds(st->st_mtim), relative);
  // Appended in one write: a line cut by a crash reads as no entry, never as another's.
  const int fd = ::open(record_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  const bool written =
      fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const int err = errno;
  if (fd >= 0) ::close(fd);
  if (!written) throw IoError("書き込めません", record_, err);
}

void NoteWritten(const fs::path& path) {
  const std::lock_guard<std::mutex> hold(TakingLock());
  for (WrittenFiles* record : Taking()) {
    const std::string relative = record->Relative(path);
    if (!relative.empty() && StaysInside(relative)) {
      record->Wrote(relative);
      return;
    }
  }
}

void WrittenFiles::Seal() {
  std::vector<Entry> sealed;
  std::set<std::string> seen;
  for (Entry e : entries_) {
    if (!seen.insert(e.path).second) continue;
    const std::optional<struct stat> st = StatBelow(folder_, e.path);
    if (!st || !S_ISREG(st->st_mode)) continue;
    e.size = static_cast<std::uint64_t>(st->st_size);
    e.time = Nanoseconds(st->st_mtim);
    sealed.push_back(std::move(e));
  }
  entries_ = std::move(sealed);
  Index();
  {
    const std::lock_guard<std::mutex> hold(TakingLock());
    std::erase(Taking(), this);
    taking_ = false;
  }
  Save();
}

void WrittenFiles::Save() {
  CreateFolders(record_.parent_path());
  // Replaced whole: another name of the old record keeps its lines.
  FileReplacement replacement(record_);
  errno = 0;
  std::ofstream out(replacement.temp(), std::ios::binary | std::ios::trunc);
  out << kHeader << '\n';
  for (const Entry& e : entries_) out << Line(e.size, e.time, e.path);
  out.close();
  if (!out) {
    throw std::runtime_error("書き込めません " + record_.string() +
                             (errno != 0 ? ": " + ErrorCause(errno) : ""));
  }
  replacement.Commit();
}

}  // namespace meridax::sample
