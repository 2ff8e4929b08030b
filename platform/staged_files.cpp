#include "platform/staged_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/data_folder_lock.h"
#include "platform/drive.h"
#include "platform/file_ops.h"
#include "platform/io_error.h"
#include "platform/text_file.h"

namespace meridax {
namespace {

// A temporary is "<target>.stage<pid>_<serial>"; the same with ".old" is the backup of the
// file it replaced where the file system cannot exchange two names. In the data folder,
// "COMMIT.stage<pid>_<serial>.journal" is the journal of a commit in progress, ".owner" the
// owner's record (its owner holds it locked for as long as it lives and lists there every
// folder it stages in, so a sweep knows for certain whose files are whose and that their owner
// has ended) and ".wait" the mark of a commit waiting for the readers. ".part" was the
// journal of earlier versions before it was whole: an ended owner's still goes.
constexpr std::string_view kTag = ".stage";
constexpr std::string_view kBackupTail = ".old";
constexpr std::string_view kPartTail = ".part";
constexpr std::string_view kJournalTail = ".journal";
constexpr std::string_view kOwnerTail = ".owner";
constexpr std::string_view kWaitTail = ".wait";
constexpr std::string_view kJournalName = "COMMIT";
constexpr std::string_view kJournalHeader = "MERIDAX COMMIT JOURNAL 3";
constexpr std::string_view kJournalFamily = "MERIDAX COMMIT JOURNAL ";
constexpr std::string_view kJournalEnd = "end ";
constexpr std::string_view kOwnerHeader = "MERIDAX STAGING OWNER 1";
constexpr std::string_view kWaitHeader = "MERIDAX COMMIT WAITING 1";
// An owner's record lists folders; one larger than this was not written by us.
constexpr off_t kLargestRecord = 1 << 20;
// From this many targets in one folder, one listing of the folder tells which of them stand
// in fewer calls than a look at each.
constexpr std::size_t kListFolderFrom = 64;

struct Registry {
  std::mutex mutex;
  StagedFiles::Hook hook;
  // Every StagedFiles by its suffix: a writer's open of one of their temporaries makes and
  // identifies it.
  std::unordered_map<std::string, StagedFiles*> owners;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

void RunHook(StagedFiles::Operation operation, std::size_t index) {
  StagedFiles::Hook hook;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    hook = r.hook;
  }
  if (hook) hook(operation, index);
}

// ".stage<pid>_<serial>", never the same twice: serials start at random, so that a process
// never takes up the names of an ended one that had the same id.
std::string NextSuffix() {
  static std::atomic<unsigned> serial{std::random_device{}()};
  return std::string(kTag) + std::to_string(::getpid()) + "_" + std::to_string(serial++);
}

struct StagedName {
  std::string_view target;  // the name before the tag
  std::string_view suffix;  // ".stage<pid>_<serial>"
  std::string_view tail;    // "", ".old", ".part", ".journal", ".owner" or ".wait"
};

// Digits as std::to_string writes them: no sign, no leading zero.
const char* Digits(const char* p, const char* end) {
  const char* q = p;
  while (q != end && *q >= '0' && *q <= '9') ++q;
  if (q == p || (*p == '0' && q - p > 1)) return nullptr;
  return q;
}

// Only names exactly of the form this file makes.
std::optional<StagedName> ParseStagedName(std::string_view name) {
  const std::size_t at = name.rfind(kTag);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const char* end = name.data() + name.size();
  const char* pid = name.data() + at + kTag.size();
  const char* afterPid = Digits(pid, end);
  if (!afterPid || *pid == '0' || afterPid == end || *afterPid != '_') return std::nullopt;
  const char* afterSerial = Digits(afterPid + 1, end);
  if (!afterSerial) return std::nullopt;
  StagedName parsed;
  parsed.target = name.substr(0, at);
  parsed.suffix = name.substr(at, static_cast<std::size_t>(afterSerial - (name.data() + at)));
  parsed.tail = name.substr(static_cast<std::size_t>(afterSerial - name.data()));
  if (!parsed.tail.empty() && parsed.tail != kBackupTail && parsed.tail != kPartTail &&
      parsed.tail != kJournalTail && parsed.tail != kOwnerTail && parsed.tail != kWaitTail) {
    return std::nullopt;
  }
  return parsed;
}

// Lists a folder: one that does not stand holds nothing, one that cannot be listed stops
// whoever needed to know what it holds. Read in large blocks: a commit lists folders of a
// hundred thousand files.
template <typename Each>
void ForEachName(const std::filesystem::path& folder, Each&& each) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return;
  if (fd < 0) throw IoError("フォルダを読めません", folder, errno);
  static constexpr std::size_t kBlock = 1 << 20;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, block.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw IoError("フォルダを読めません", folder, error);
    }
    if (n == 0) break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(block.get() + at);
      each(*entry);
      at += entry->d_reclen;
    }
  }
  ::close(fd);
}

// The names of a folder that carry the tag.
std::vector<std::string> TaggedNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  ForEachName(folder, [&](const dirent64& entry) {
    const std::string_view name(entry.d_name);
    if (name.find(kTag) != std::string_view::npos) names.emplace_back(name);
  });
  return names;
}

std::filesystem::path InDataFolder(std::string_view suffix, std::string_view tail) {
  std::string name(kJournalName);
  name.append(suffix).append(tail);
  return DataPath() / name;
}

// What tells the temporary a step made from a file made later under its name: the file
// system's handle of it, or where the file system has none, its device, inode and the time the
// inode was made. Of `path` below `dir`, or of the descriptor `dir` itself for an empty path.
// Nothing, with errno, when nothing stands there or it cannot be looked at.
// Where the file system has no handles, a temporary also carries a random mark of its own in
// an extended attribute, given as its first writer makes it (`mark`): inode numbers and birth
// times are handed straight back to the next file made, another program's among them.
constexpr const char* kMarkAttribute = "user.meridax.stage";

std::optional<std::string> IdentityOf(int dir, const char* path, bool mark = false) {
  struct {
    file_handle head;
    unsigned char bytes[MAX_HANDLE_SZ];
  } handle{};
  handle.head.handle_bytes = MAX_HANDLE_SZ;
  int mount = 0;
  const int flags = *path == '\0' ? AT_EMPTY_PATH : 0;
  if (::name_to_handle_at(dir, path, &handle.head, &mount, flags) == 0) {
    std::string identity = "h" + std::to_string(handle.head.handle_type) + ":";
    identity.append(reinterpret_cast<const char*>(handle.bytes), handle.head.handle_bytes);
    return identity;
  }
  if (errno != EOPNOTSUPP && errno != EOVERFLOW) return std::nullopt;
  struct statx st {};
  if (::statx(dir, path, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &st) !=
      0) {
    return std::nullopt;
  }
  std::string identity = "i" + std::to_string(st.stx_mode & S_IFMT) + ":" +
                         std::to_string(st.stx_dev_major) + ":" + std::to_string(st.stx_dev_minor) +
                         ":" + std::to_string(st.stx_ino);
  if (st.stx_mask & STATX_BTIME) {
    identity +=
        ":" + std::to_string(st.stx_btime.tv_sec) + "." + std::to_string(st.stx_btime.tv_nsec);
  }
  char value[32];
  ssize_t n = -1;
  if (mark) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string made = std::to_string(random());
    if (::fsetxattr(dir, kMarkAttribute, made.data(), made.size(), XATTR_CREATE) == 0) {
      identity += ":" + made;
    }
  } else if (*path == '\0') {
    n = ::fgetxattr(dir, kMarkAttribute, value, sizeof value);
  } else if (dir == AT_FDCWD) {
    n = ::lgetxattr(path, kMarkAttribute, value, sizeof value);
  }
  if (n > 0) identity.append(":").append(value, static_cast<std::size_t>(n));
  return identity;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

// A regular file of ours, opened without following a link or waiting on a pipe; -1 when
// nothing or something else stands under the name (errno ENOENT for nothing).
int OpenRegular(const std::filesystem::path& path, int flags, off_t largest, off_t* size) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > largest) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  if (size) *size = st.st_size;
  return fd;
}

std::string ReadWhole(int fd, const std::filesystem::path& path) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError("読み込めません", path, errno);
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Lines of a text as this file writes them, one at a time.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text), rest_(text) {}
  std::optional<std::string_view> Next() {
    const std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    ++read_;
    return line;
  }
  bool AtEnd() const { return rest_.empty(); }
  std::size_t read() const { return read_; }
  // What came before the line read last.
  std::string_view Before(std::string_view line) const {
    return text_.substr(0, static_cast<std::size_t>(line.data() - text_.data()));
  }

 private:
  std::string_view text_;
  std::string_view rest_;
  std::size_t read_ = 0;
};

// FNV-1a of 64 bits: tells a journal cut or with a block lost from a whole one.
std::string CheckOf(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// Folders are on record and in journals relative to the data folder, so that a drive moved,
// or reached by another path, is finished where it is now and never where it was.
std::string RelativeToData(const std::filesystem::path& folder) {
  const auto data = std::filesystem::absolute(DataPath()).lexically_normal();
  return std::filesystem::absolute(folder).lexically_normal().lexically_relative(data).native();
}

std::filesystem::path FromData(std::string_view relative) {
  // An earlier version's record names the folder whole: the path stays as it is.
  return (DataPath() / std::string(relative)).lexically_normal();
}

std::int64_t CoarseNowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A journal: "MERIDAX COMMIT JOURNAL 3", the suffix, "t" and the time (ns) no new file is
// older than, then for each folder "d" and its path relative to the data folder followed by
// its targets: "n<handle in hex>/<name>" for a new file, "e/<name>" for one made empty by the
// commit, "r/<name>" for a file removed; last "end <lines before> <check of the bytes
// before>". Whole only with that last line: anything else was cut before its first exchange.
struct JournalEntry {
  char kind = 'n';
  std::string name;
  std::string identity;  // of a new file, in hex
};
struct JournalFolder {
  std::filesystem::path folder;
  std::vector<JournalEntry> entries;
};
struct Journal {
  bool whole = false;
  bool otherVersion = false;  // an earlier version's: what it means is not known here
  std::int64_t sinceNs = 0;
  std::vector<JournalFolder> folders;  // as far as it was written
};

Journal ParseJournal(std::string_view text, std::string_view suffix) {
  Journal journal;
  Lines lines(text);
  const auto header = lines.Next();
  if (!header) return journal;
  if (*header != kJournalHeader) {
    journal.otherVersion = header->starts_with(kJournalFamily);
    return journal;
  }
  if (lines.Next() != suffix) return journal;
  while (const auto line = lines.Next()) {
    if (line->starts_with(kJournalEnd)) {
      const std::string expected = std::string(kJournalEnd) + std::to_string(lines.read() - 1) +
                                   " " + CheckOf(lines.Before(*line));
      journal.whole = lines.AtEnd() && *line == expected;
      return journal;
    }
    if (line->empty()) return journal;
    const char kind = line->front();
    const std::string_view rest = line->substr(1);
    if (kind == 't') {
      journal.sinceNs = std::strtoll(std::string(rest).c_str(), nullptr, 10);
    } else if (kind == 'd') {
      journal.folders.push_back({FromData(rest), {}});
    } else if ((kind == 'n' || kind == 'e' || kind == 'r') && !journal.folders.empty() &&
               rest.find('/') != std::string_view::npos) {
      const std::size_t slash = rest.find('/');
      journal.folders.back().entries.push_back(
          {kind, std::string(rest.substr(slash + 1)), std::string(rest.substr(0, slash))});
    } else {
      return journal;
    }
  }
  return journal;
}

// Keeps the current target under `backup` where the file system cannot exchange two names: a
// second name for the same file, so that the target never goes missing, or where hard links
// fail, the file itself moved aside. A folder in the target's place is never moved: it cannot
// be replaced.
StagedFiles::Done KeepBackup(const std::string& target, const std::string& backup) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::link(target.c_str(), backup.c_str()) == 0) return StagedFiles::Done::kLinkedBackup;
    if (errno == ENOENT) return StagedFiles::Done::kNothing;
    if (errno != EEXIST) break;
    ::unlink(backup.c_str());  // a stray of this suffix: no earlier file is kept under it
  }
  if (struct stat st{}; ::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw IoError("置き換えられません", target, EISDIR);
  }
  if (::rename(target.c_str(), backup.c_str()) == 0) return StagedFiles::Done::kMovedBackup;
  if (errno == ENOENT) return StagedFiles::Done::kNothing;
  throw IoError("置き換えられません", target, errno);
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError("書き込めません", path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Whether the file held open as `fd` is still the one under `path`: a sweep may have removed
// it, and the name may stand for another file by now.
bool StillNamed(int fd, const std::filesystem::path& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Creates a file held locked (an owner's record, a commit's mark), with its first lines; -1
// when a file of that name stands already. Unnamed until then where the file system allows it, so
// that no sweep ever sees it unheld; else named first and taken at once, and a sweep that comes
// between finds no header and leaves it. A record that cannot be held is no record: the step stops.
int CreateHeldFile(const std::filesystem::path& record, std::string_view header) {
  const auto holdAndWrite = [&](int fd) {
    try {
      while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) throw IoError("所有者の記録をロックできません", record, errno);
      }
      WriteAll(fd, header, record);
    } catch (...) {
      ::close(fd);
      throw;
    }
  };
  int fd = ::open(record.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) {
    holdAndWrite(fd);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, record.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return fd;
    }
    const int error = errno;
    ::close(fd);
    if (error == EEXIST) return -1;
  }
  fd = ::open(record.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return -1;
    throw IoError("書き込めません", record, errno);
  }
  try {
    holdAndWrite(fd);
  } catch (...) {
    ::unlink(record.c_str());
    throw;
  }
  // A sweep that took it before its lock took it for a record cut by a power loss, and
  // removed it: another name is taken.
  if (!StillNamed(fd, record)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Copies `from` into the new temporary `to`, made by the copy; nothing when `from` is not a
// file that stands.
void CopyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (errno == ENOENT) return;
    throw IoError("複写できません", from, errno);
  }
  std::uint64_t size = 0;
  const int out = OpenOutputFile(to, O_WRONLY | O_CREAT, size);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    throw IoError("書き込めません", to, error);
  }
  const auto fail = [&](const std::filesystem::path& path, int error) {
    ::close(in);
    ::close(out);
    throw IoError("複写できません", path, error);
  };
  bool inKernel = true;
  std::string buffer;
  for (;;) {
    ssize_t n = 0;
    if (inKernel) {
      n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        inKernel = false;
        buffer.resize(1 << 20);
        continue;
      }
      if (n < 0 && errno == EISDIR) break;  // a folder: no content of a file to keep
    } else {
      n = ::read(in, buffer.data(), buffer.size());
      if (n < 0 && errno == EISDIR) break;
      if (n > 0) {
        try {
          WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)), to);
        } catch (const IoError& e) {
          fail(to, EIO);
        }
      }
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(from, errno);
    }
    if (n == 0) break;
  }
  ::close(in);
  if (::close(out) != 0) throw IoError("書き込めません", to, errno);
}

// A target's folder ("." for a bare name) and its name in it.
std::pair<std::string_view, std::string_view> SplitName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", path};
  return {slash == 0 ? std::string_view("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// One descriptor on each file system that the folders are on (the data folder's held one
// first), so that what was written there reaches the disk with one syncfs each: the data of
// thousands of new files costs the same call as one.
class FileSystems {
 public:
  explicit FileSystems(const std::vector<std::filesystem::path>& folders) {
    struct stat data {};
    if (const int fd = DataFolderDescriptor(); fd >= 0 && ::fstat(fd, &data) == 0) {
      held_.push_back({fd, DataPath(), data.st_dev, false});
    }
    for (const auto& folder : folders) {
      struct statx st {};
      if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_TYPE, &st) != 0) {
        throw IoError("フォルダを読めません", folder, errno);
      }
      const dev_t dev = makedev(st.stx_dev_major, st.stx_dev_minor);
      if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.dev == dev; })) {
        continue;
      }
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) throw IoError("フォルダを読めません", folder, errno);
      held_.push_back({fd, folder, dev, true});
    }
  }
  ~FileSystems() {
    for (const Held& h : held_) {
      if (h.own) ::close(h.fd);
    }
  }
  FileSystems(const FileSystems&) = delete;
  FileSystems& operator=(const FileSystems&) = delete;

  void Sync(std::size_t point) const {
    RunHook(StagedFiles::Operation::kSync, point);
    for (const Held& h : held_) {
      if (::syncfs(h.fd) != 0) throw IoError("書き込めません", h.folder, errno);
    }
  }

 private:
  struct Held {
    int fd;
    std::filesystem::path folder;
    dev_t dev;
    bool own;
  };
  std::vector<Held> held_;
};

// The owner's record of an owner that has ended, held by the sweep that found it so: no
// other sweep takes it meanwhile, and no owner can have it again.
class EndedOwner {
 public:
  // Nothing when the owner still lives (it holds the record), when the record went meanwhile,
  // when it cannot be opened or locked (a later sweep tries again) or when it is not one of
  // ours (not a regular file of a record's size, or never complete).
  static std::optional<EndedOwner> Take(const std::filesystem::path& record,
                                        std::string_view suffix) {
    // Open for writing: where locks are byte ranges (network file systems), only such a file
    // can be held alone.
    off_t size = 0;
    const int fd = OpenRegular(record, O_RDWR, kLargestRecord, &size);
    if (fd < 0) return std::nullopt;
    EndedOwner owner(fd, record);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return std::nullopt;
    }
    // Taken after another sweep removed it: the name may stand for a new record by now.
    if (!StillNamed(fd, record)) return std::nullopt;
    const std::string text = ReadWhole(fd, record);
    // The header and suffix come first. A record cut short of them (a power loss before its
    // bytes reached the disk) is still ours, its folders unknown; anything else is the user's.
    const std::string head = std::string(kOwnerHeader) + "\n" + std::string(suffix) + "\n";
    if (!text.starts_with(head)) {
      if (!head.starts_with(text)) return std::nullopt;
      return std::optional<EndedOwner>(std::move(owner));
    }
    Lines lines(std::string_view(text).substr(head.size()));
    while (const auto folder = lines.Next()) {
      if (!folder->empty()) owner.folders_.push_back(FromData(*folder));
    }
    return std::optional<EndedOwner>(std::move(owner));
  }

  EndedOwner(EndedOwner&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)),
        record_(std::move(other.record_)),
        folders_(std::move(other.folders_)) {}
  EndedOwner& operator=(EndedOwner&&) = delete;
  ~EndedOwner() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Removes what the owner left in its folders, then its record; what cannot be removed
  // keeps the record for a later sweep. The data folder and its sub-folders are looked into
  // too: the folders a power loss took off the end of the record are among them.
  void Sweep(std::string_view suffix) {
    bool clean = true;
    std::vector<std::filesystem::path> folders = {DataPath()};
    try {
      ForEachName(DataPath(), [&](const dirent64& entry) {
        const std::string_view name(entry.d_name);
        if (entry.d_type == DT_DIR && name != "." && name != "..") {
          folders.push_back(DataPath() / name);
        }
      });
    } catch (const IoError&) {
      clean = false;
    }
    for (const auto& folder : folders_) {
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(folder);
      }
    }
    for (const auto& folder : folders) {
      std::vector<std::string> names;
      try {
        names = TaggedNames(folder);
      } catch (const IoError&) {
        clean = false;  // looked at again by a later sweep
        continue;
      }
      for (const std::string& name : names) {
        const auto parsed = ParseStagedName(name);
        if (!parsed || parsed->suffix != suffix) continue;
        if (parsed->tail.empty() || parsed->tail == kBackupTail || parsed->tail == kPartTail) {
          if (::unlink((folder / name).c_str()) != 0 && errno != ENOENT) clean = false;
        }
      }
    }
    if (clean) ::unlink(record_.c_str());
  }

 private:
  EndedOwner(int fd, std::filesystem::path record) : fd_(fd), record_(std::move(record)) {}

  int fd_;
  std::filesystem::path record_;
  std::vector<std::filesystem::path> folders_;
};

// Whether the file under a journal's name is one of ours: a journal as far as it was written,
// down to none of it (a power loss before its first block reached the disk), or an earlier
// version's. One that cannot be read is taken for ours: it stops whoever must finish it.
bool JournalOfOurs(const std::filesystem::path& path) {
  const int fd = OpenRegular(path, O_RDONLY, std::numeric_limits<off_t>::max(), nullptr);
  if (fd < 0) return errno != ENOENT && errno != EINVAL && errno != ELOOP;
  char head[64];
  ssize_t n;
  while ((n = ::read(fd, head, sizeof head)) < 0 && errno == EINTR) {
  }
  ::close(fd);
  if (n < 0) return true;
  const std::string_view start(head, static_cast<std::size_t>(n));
  const std::string header = std::string(kJournalHeader) + "\n";
  return start.starts_with(kJournalFamily) ||
         std::string_view(header).starts_with(start.substr(0, header.size()));
}

// The data folder's names of ours, from one listing.
struct DataFolderNames {
  std::vector<std::string> records;          // suffixes with an owner's record
  std::vector<std::string> journals;         // suffixes with a journal, in name order
  std::vector<std::filesystem::path> marks;  // of commits that wait
};

DataFolderNames NamesOfOurs() {
  DataFolderNames found;
  ForEachName(DataPath(), [&](const dirent64& entry) {
    const std::string_view name(entry.d_name);
    if (!name.starts_with(kJournalName)) return;
    const auto parsed = ParseStagedName(name);
    if (!parsed || parsed->target != kJournalName) return;
    // Only a file can be a journal: a pipe or a folder under such a name is the user's.
    const bool file = entry.d_type == DT_REG || entry.d_type == DT_UNKNOWN;
    if (parsed->tail == kJournalTail && file) found.journals.emplace_back(parsed->suffix);
    if (parsed->tail == kOwnerTail) found.records.emplace_back(parsed->suffix);
    if (parsed->tail == kWaitTail && file) found.marks.push_back(DataPath() / name);
  });
  // A file merely named like a journal, with no record beside it, is the user's.
  std::erase_if(found.journals, [&](const std::string& suffix) {
    return std::find(found.records.begin(), found.records.end(), suffix) == found.records.end() &&
           !JournalOfOurs(InDataFolder(suffix, kJournalTail));
  });
  std::sort(found.journals.begin(), found.journals.end());
  return found;
}

// What to do to finish one target of a journal, decided before anything is done.
struct Finishing {
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;
  std::vector<std::filesystem::path> removals;  // what the commit replaced; may fail
  std::vector<std::filesystem::path> targetRemovals;
};

struct Look {
  bool stands = false;
  bool regular = false;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
};

Look LookAt(const std::filesystem::path& path) {
  struct statx st {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME,
              &st) != 0) {
    if (errno == ENOENT) return {};
    throw IoError("読めません", path, errno);
  }
  return {true, S_ISREG(st.stx_mode), st.stx_size,
          static_cast<std::int64_t>(st.stx_mtime.tv_sec) * 1'000'000'000 + st.stx_mtime.tv_nsec};
}

std::optional<std::string> HexIdentityOf(const std::filesystem::path& path) {
  const std::optional<std::string> identity = IdentityOf(AT_FDCWD, path.c_str());
  if (!identity) {
    if (errno == ENOENT) return std::nullopt;
    throw IoError("読めません", path, errno);
  }
  return Hex(*identity);
}

// The whole of a regular file; nothing when nothing stands there. Throws IoError(`failure`).
std::optional<std::string> ReadRegular(const std::filesystem::path& path, const char* failure) {
  const int fd = OpenRegular(path, O_RDONLY, std::numeric_limits<off_t>::max(), nullptr);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0) throw IoError(failure, path, errno);
  std::string bytes;
  try {
    bytes = ReadWhole(fd, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return bytes;
}

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  return ReadRegular(a, "読めません") == ReadRegular(b, "読めません");
}

// Whether the temporary (not the target) holds the new file of a journal's target. Where no
// handle matches (a drive copied back, a file system mounted anew), the new file is the one
// made no earlier than the commit's first stage; nothing when that cannot be told.
std::optional<bool> NewFileIsTemporary(const JournalEntry& entry, const Journal& journal,
                                       const std::filesystem::path& temp,
                                       const std::filesystem::path& target) {
  if (entry.kind == 'e') {
    // Its new file is empty: an empty temporary replaces it; should it be the earlier file,
    // empty too, the bytes in place are the same.
    const Look t = LookAt(temp);
    return t.regular && t.size == 0;
  }
  const std::optional<std::string> temporary = HexIdentityOf(temp);
  if (!temporary) return false;  // moved in whole, or put aside and removed
  if (*temporary == entry.identity) return true;
  if (HexIdentityOf(target) == entry.identity) return false;
  const Look t = LookAt(temp);
  const Look n = LookAt(target);
  const bool tNew = t.regular && t.mtimeNs >= journal.sinceNs;
  const bool nNew = n.regular && n.mtimeNs >= journal.sinceNs;
  if (tNew != nNew) return tNew;
  if (tNew && t.size == n.size && SameBytes(temp, target)) return false;
  return std::nullopt;
}

// Finishes an interrupted commit from its journal, holding the data folder alone: a whole
// journal forward (each new file in place, what the commit replaced or removed gone), a cut
// one back (its exchanges had not begun: its temporaries go). Throws IoError, the journal
// staying and nothing removed, when it cannot be read, is an earlier version's or a target's
// new file cannot be told from its old one; also when a file cannot be put in place.
void FinishJournal(const std::filesystem::path& path, std::string_view suffix) {
  const std::optional<std::string> text = ReadRegular(path, "コミットの記録が読めません");
  if (!text) return;
  const Journal journal = ParseJournal(*text, suffix);
  if (journal.otherVersion) throw IoError("コミットの記録が読めません", path);
  Finishing finishing;
  for (const JournalFolder& f : journal.folders) {
    for (const JournalEntry& entry : f.entries) {
      const std::filesystem::path target = f.folder / entry.name;
      std::filesystem::path temp = target;
      temp += std::string(suffix);
      std::filesystem::path backup = temp;
      backup += std::string(kBackupTail);
      finishing.removals.push_back(backup);
      if (!journal.whole) {
        finishing.removals.push_back(temp);
      } else if (entry.kind == 'r') {
        // Put aside already, the file under its name now is not the commit's to remove.
        if (LookAt(temp).stands) {
          finishing.removals.push_back(temp);
        } else {
          finishing.targetRemovals.push_back(target);
        }
      } else {
        const std::optional<bool> isTemporary = NewFileIsTemporary(entry, journal, temp, target);
        if (!isTemporary) throw IoError("コミットの新旧を見分けられません", path);
        if (*isTemporary) {
          finishing.renames.emplace_back(temp, target);
        } else {
          finishing.removals.push_back(temp);
        }
      }
    }
  }
  for (const auto& [from, to] : finishing.renames) {
    if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT) {
      throw IoError("置き換えられません", to, errno);
    }
  }
  for (const auto& target : finishing.targetRemovals) {
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
      throw IoError("削除できません", target, errno);
    }
  }
  // What cannot be removed stays on the owner's record for a later sweep.
  for (const auto& old : finishing.removals) ::unlink(old.c_str());
  if (journal.whole) {
    // The finished set reaches the disk before the journal goes.
    std::vector<std::filesystem::path> folders;
    for (const JournalFolder& f : journal.folders) folders.push_back(f.folder);
    FileSystems(folders).Sync(2);
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw IoError("削除できません", path, errno);
  }
}

// Sweeps what the ended owner `suffix` left, when it has ended and left no journal; a
// journal written after the listing that found the record is left to the next hold.
void SweepIfEnded(const std::string& suffix) {
  auto owner = EndedOwner::Take(InDataFolder(suffix, kOwnerTail), suffix);
  if (!owner) return;
  struct stat st {};
  if (::lstat(InDataFolder(suffix, kJournalTail).c_str(), &st) == 0) return;
  owner->Sweep(suffix);
}

// Removes what ended owners left outside any commit, and the marks of ended waits.
void SweepEndedOwners() {
  const DataFolderNames names = NamesOfOurs();
  for (std::size_t i = 0; i < names.records.size(); ++i) {
    const std::string& suffix = names.records[i];
    if (std::binary_search(names.journals.begin(), names.journals.end(), suffix)) continue;
    RunHook(StagedFiles::Operation::kTakeRecord, i);
    SweepIfEnded(suffix);
  }
  for (const auto& mark : names.marks) CommitWaitMarkHeld(mark);
}

// Where a target stands when a commit starts.
enum class Found : char { kUnknown, kMissing, kFile, kFolder };

// The files of one commit: an owner's targets [first, first + count).
struct Batch {
  std::deque<StagedFiles::Target>& targets;
  std::size_t first;
  std::size_t count;
  const std::string& suffix;
  StagedFiles::Target& operator[](std::size_t i) const { return targets[first + i]; }
  std::string TempOf(std::size_t i) const { return targets[first + i].name + suffix; }
};

// Every temporary is the one the step made before anything is replaced; one never written is
// made now.
void CheckTemporaries(const Batch& b) {
  for (std::size_t i = 0; i < b.count; ++i) {
    StagedFiles::Target& t = b[i];
    if (t.removal) continue;
    const std::string temp = b.TempOf(i);
    if (!t.opened) {
      if (::mknod(temp.c_str(), S_IFREG | 0666, 0) != 0) {
        if (errno == EEXIST) {
          t.opened = true;  // under this step's name: it goes with the step
          throw IoError("一時ファイルが置き換えられています", temp);
        }
        throw IoError("書き込めません", temp, errno);
      }
      t.opened = t.madeEmpty = true;
      continue;
    }
    const std::optional<std::string> identity = IdentityOf(AT_FDCWD, temp.c_str());
    if (!identity) {
      if (errno == ENOENT) throw IoError("一時ファイルがありません", temp);
      throw IoError("読めません", temp, errno);
    }
    if (*identity != t.identity) throw IoError("一時ファイルが置き換えられています", temp);
  }
}

// The targets by folder, the folders in the order they first come (the journal's order).
struct ByFolder {
  std::unordered_map<std::string_view, std::vector<std::size_t>> members;
  std::vector<std::string_view> order;
};

ByFolder GroupByFolder(const Batch& b) {
  ByFolder by;
  for (std::size_t i = 0; i < b.count; ++i) {
    auto [it, fresh] = by.members.try_emplace(SplitName(b[i].name).first);
    if (fresh) by.order.push_back(it->first);
    it->second.push_back(i);
  }
  return by;
}

// Which targets stand: a folder of many targets is listed once, the others are looked at one
// by one. A folder in a target's place is never replaced: the commit fails here.
std::vector<Found> FindTargets(const Batch& b, const ByFolder& by) {
  std::vector<Found> found(b.count, Found::kUnknown);
  for (const auto& [folder, members] : by.members) {
    if (members.size() < kListFolderFrom) continue;
    std::unordered_map<std::string_view, std::size_t> byName;
    for (const std::size_t i : members) {
      byName.emplace(SplitName(b[i].name).second, i);
      found[i] = Found::kMissing;
    }
    ForEachName(std::filesystem::path(std::string(folder)), [&](const dirent64& entry) {
      const auto it = byName.find(entry.d_name);
      if (it == byName.end()) return;
      found[it->second] = entry.d_type == DT_DIR       ? Found::kFolder
                          : entry.d_type == DT_UNKNOWN ? Found::kUnknown
                                                       : Found::kFile;
    });
  }
  for (std::size_t i = 0; i < b.count; ++i) {
    if (found[i] != Found::kUnknown) continue;
    struct statx st {};
    if (::statx(AT_FDCWD, b[i].name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) {
      if (errno != ENOENT) throw IoError("読めません", b[i].name, errno);
      found[i] = Found::kMissing;
    } else {
      found[i] = S_ISDIR(st.stx_mode) ? Found::kFolder : Found::kFile;
    }
  }
  for (std::size_t i = 0; i < b.count; ++i) {
    if (found[i] != Found::kFolder) continue;
    throw IoError(b[i].removal ? "削除できません" : "置き換えられません", b[i].name, EISDIR);
  }
  return found;
}

// Writes the journal whole in one call; one that cannot be written whole goes again.
void WriteJournal(const std::filesystem::path& journal, const Batch& b, const ByFolder& by,
                  const std::vector<Found>& found, std::int64_t sinceNs) {
  std::string text;
  text.append(kJournalHeader).append("\n").append(b.suffix).append("\n");
  text.append("t").append(std::to_string(sinceNs)).append("\n");
  std::size_t lines = 3;
  for (const std::string_view folder : by.order) {
    text.append("d").append(RelativeToData(std::string(folder))).append("\n");
    ++lines;
    for (const std::size_t i : by.members.at(folder)) {
      const StagedFiles::Target& t = b[i];
      if (t.removal && found[i] == Found::kMissing) continue;  // nothing to remove
      text.append(t.removal ? "r" : t.madeEmpty ? "e" : "n" + Hex(t.identity));
      text.append("/").append(SplitName(t.name).second).append("\n");
      ++lines;
    }
  }
  const std::string check = CheckOf(text);
  text.append(kJournalEnd).append(std::to_string(lines)).append(" ").append(check).append("\n");
  RunHook(StagedFiles::Operation::kWriteJournal, 0);
  const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw IoError("書き込めません", journal, errno);
  try {
    WriteAll(fd, text, journal);
  } catch (...) {
    ::close(fd);
    ::unlink(journal.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(journal.c_str());
    throw IoError("書き込めません", journal, error);
  }
}

// What the file system lets a commit do; where it cannot exchange two names, or refuses a
// rename that keeps a file standing, the older ways are taken for the rest of the commit.
struct Ways {
  bool canExchange = true;
  bool canRefuseReplacing = true;
};

// Each way of putting target `i` in place (or removing it), its undo, and the name that keeps
// what it replaced until the commit ends. A journal's completion needs none of them: it tells
// new from old by what the files are.
void PutInPlace(const Batch& b, std::size_t i, Found found, Ways& ways) {
  using Done = StagedFiles::Done;
  StagedFiles::Target& t = b[i];
  const std::string tempName = b.TempOf(i);
  const char* temp = tempName.c_str();
  const char* name = t.name.c_str();
  if (t.removal) {
    if (found == Found::kMissing) return;
    if (::rename(name, temp) == 0) {
      t.done = Done::kMovedAside;
    } else if (errno != ENOENT) {
      throw IoError("削除できません", t.name, errno);
    }
    return;
  }
  if (found == Found::kMissing && ways.canRefuseReplacing) {
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_NOREPLACE) == 0) {
      t.done = Done::kMovedIn;
      return;
    }
    if (errno == EINVAL || errno == ENOSYS) {
      ways.canRefuseReplacing = false;
    } else if (errno != EEXIST) {
      throw IoError("置き換えられません", t.name, errno);
    }
  }
  if (ways.canExchange) {
    // The target's earlier file takes the temporary's name until the commit ends.
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_EXCHANGE) == 0) {
      t.done = Done::kExchanged;
      return;
    }
    if (errno == EINVAL || errno == ENOSYS || errno == EXDEV) {
      ways.canExchange = false;
    } else if (errno != ENOENT) {
      throw IoError("置き換えられません", t.name, errno);
    }
  }
  if (ways.canExchange || found == Found::kMissing) {
    // The target went meanwhile, or never stood, and the file system takes no refusal.
    if (::rename(temp, name) != 0) throw IoError("置き換えられません", t.name, errno);
    t.done = Done::kMovedIn;
    return;
  }
  t.done = KeepBackup(t.name, tempName + std::string(kBackupTail));
  if (::rename(temp, name) != 0) throw IoError("置き換えられません", t.name, errno);
  if (t.done == Done::kNothing) t.done = Done::kMovedIn;
  t.replaced = true;
}

// Puts the new file back under its temporary's name before the earlier one returns: should
// the process end part way, the journal still finishes the commit from the temporaries.
bool Undo(const Batch& b, std::size_t i) {
  using Done = StagedFiles::Done;
  StagedFiles::Target& t = b[i];
  const std::string tempName = b.TempOf(i);
  const char* temp = tempName.c_str();
  const char* name = t.name.c_str();
  const std::string backup = tempName + std::string(kBackupTail);
  bool undone = true;
  switch (t.done) {
    case Done::kNothing:
      break;
    case Done::kExchanged:
      undone = ::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_EXCHANGE) == 0;
      break;
    case Done::kMovedIn:
      undone = ::rename(name, temp) == 0;
      break;
    case Done::kMovedAside:
      undone = ::rename(temp, name) == 0;
      break;
    case Done::kLinkedBackup:
    case Done::kMovedBackup:
      if (t.replaced && ::rename(name, temp) != 0) {
        undone = false;
      } else if (t.done == Done::kMovedBackup || t.replaced) {
        undone = ::rename(backup.c_str(), name) == 0;
      } else {
        ::unlink(backup.c_str());
      }
      break;
  }
  if (undone) t.done = Done::kNothing;
  return undone;
}

// Where what target `i` replaced or removed is kept until the commit ends; empty for none.
std::string KeptName(const Batch& b, std::size_t i) {
  using Done = StagedFiles::Done;
  switch (b[i].done) {
    case Done::kExchanged:
    case Done::kMovedAside:
      return b.TempOf(i);
    case Done::kLinkedBackup:
    case Done::kMovedBackup:
      return b.TempOf(i) + std::string(kBackupTail);
    default:
      return {};
  }
}

}  // namespace

int OpenOutputFile(const std::filesystem::path& path, int flags, std::uint64_t& size) {
  Registry& r = TheRegistry();
  StagedFiles::Target* fresh = nullptr;
  {
    std::lock_guard lock(r.mutex);
    const std::string_view name = path.native();
    if (const std::size_t at = name.rfind(kTag);
        !r.owners.empty() && at != std::string_view::npos) {
      if (const auto owner = r.owners.find(std::string(name.substr(at))); owner != r.owners.end()) {
        fresh = owner->second->Unwritten(name.substr(0, at));
      }
    }
  }
  if (!fresh) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
  }
  // Made by this open, so empty; a file that stands under its name already is not the step's.
  // Opened again later, a temporary is checked at commit against what it was made as.
  const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  std::optional<std::string> identity = IdentityOf(fd, "", /*mark=*/true);
  if (!identity) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = error;
    return -1;
  }
  fresh->opened = true;
  fresh->identity = std::move(*identity);
  size = 0;
  return fd;
}

void StagedFiles::SetHookForTesting(Hook hook) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.hook = std::move(hook);
}

StagedFiles::StagedFiles() {
  NewSuffix();
}

StagedFiles::Target* StagedFiles::Unwritten(std::string_view target) {
  const auto it = staged_.find(target);
  if (it == staged_.end() || it->second < committed_) return nullptr;
  Target& t = targets_[it->second];
  return t.opened || t.removal ? nullptr : &t;
}

StagedFiles::~StagedFiles() {
  if (!journalLeft_) {
    for (std::size_t i = committed_; i < targets_.size(); ++i) {
      if (targets_[i].opened) ::unlink(TempOf(targets_[i].name).c_str());
    }
  }
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.owners.erase(suffix_);
  }
  EndOwnerRecord();
}

void StagedFiles::EndOwnerRecord() {
  if (ownerFd_ < 0) return;
  // The record goes last, while it is still held: should this process end before, a sweep
  // still takes what is left. A commit left to its journal, or one whose old files could not
  // all be removed, keeps it: the sweep that finishes the commit goes on from there once the
  // hold ends.
  if (!journalLeft_ && !leftovers_) ::unlink(ownerRecord_.c_str());
  ::close(ownerFd_);
  ownerFd_ = -1;
  folders_.clear();
}

void StagedFiles::NewSuffix() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (!suffix_.empty()) r.owners.erase(suffix_);
  suffix_ = NextSuffix();
  r.owners.insert_or_assign(suffix_, this);
}

std::string StagedFiles::TempOf(const std::string& target) const {
  return target + suffix_;
}

void StagedFiles::PrepareFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = FolderOf(target);
  if (folders_.contains(folder.native())) return;
  RequireFolder(folder);
  if (ownerFd_ < 0) {
    const std::filesystem::path data = DataPath();
    RequireFolder(data);
    for (int attempt = 0; ownerFd_ < 0; ++attempt) {
      ownerRecord_ = InDataFolder(suffix_, kOwnerTail);
      ownerFd_ = CreateHeldFile(ownerRecord_, std::string(kOwnerHeader) + "\n" + suffix_ + "\n");
      // A record of this name stands already: another suffix, before any file has this one.
      if (ownerFd_ < 0 && attempt == 8) throw IoError("書き込めません", ownerRecord_, EEXIST);
      if (ownerFd_ < 0) NewSuffix();
    }
    leftovers_ = false;
    // What ended owners left goes, now that this one is on record.
    SweepEndedOwners();
  }
  // On record before the first temporary is made there.
  WriteAll(ownerFd_, RelativeToData(folder) + "\n", ownerRecord_);
  folders_.insert(folder.native());
}

StagedFiles::Target& StagedFiles::Add(const std::filesystem::path& target, bool removal) {
  PrepareFolder(target);
  if (committed_ == targets_.size()) stagedSinceNs_ = CoarseNowNs();
  Target& t = targets_.emplace_back();
  t.name = target.string();
  t.removal = removal;
  staged_.insert_or_assign(t.name, targets_.size() - 1);
  return t;
}

std::filesystem::path StagedFiles::Stage(const std::filesystem::path& target, bool keepContent) {
  if (const auto it = staged_.find(target.native());
      it != staged_.end() && it->second >= committed_) {
    // Staged before in this step: the temporary is the file as the step left it, or emptied
    // in place, so that it stays the file this step made.
    Target& t = targets_[it->second];
    t.removal = false;
    const std::string temp = TempOf(t.name);
    if (!keepContent && t.opened) {
      const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) throw IoError("一時ファイルがありません", temp, errno);
      ::close(fd);
    }
    return temp;
  }
  const std::string temp = TempOf(Add(target, /*removal=*/false).name);
  if (keepContent) CopyInto(target, temp);
  return temp;
}

void StagedFiles::Remove(const std::filesystem::path& target) {
  if (const auto it = staged_.find(target.native());
      it != staged_.end() && it->second >= committed_) {
    Target& t = targets_[it->second];
    if (const std::string temp = TempOf(t.name);
        t.opened && ::unlink(temp.c_str()) != 0 && errno != ENOENT) {
      throw IoError("削除できません", temp, errno);
    }
    t.opened = t.madeEmpty = false;
    t.removal = true;
    return;
  }
  Add(target, /*removal=*/true);
}

void StagedFiles::Commit() {
  if (committed_ == targets_.size()) return;
  try {
    CommitAll(committed_);
  } catch (...) {
    // A commit left to its journal lets go of its record at once, so that the next reader or
    // commit, of this program or another, finishes it before it reads or replaces anything.
    if (journalLeft_) EndOwnerRecord();
    throw;
  }
  committed_ = targets_.size();
  // Nothing of this object's stands anywhere now: a later Stage() goes on record anew.
  EndOwnerRecord();
}

void StagedFiles::CommitAll(std::size_t first) {
  const Batch b{targets_, first, targets_.size() - first, suffix_};
  CheckTemporaries(b);
  std::optional<DataFolderCommit> alone(std::in_place);
  // A commit that an ended owner left half done is finished first: finished later, it would
  // put its files over this one's.
  FinishInterruptedCommits();
  const ByFolder byFolder = GroupByFolder(b);
  std::vector<std::filesystem::path> folders;
  for (const std::string_view folder : byFolder.order) folders.emplace_back(std::string(folder));
  const FileSystems fileSystems(folders);

  if (b.count == 1) {
    // One rename (or unlink) replaces the file whole or not at all, once its bytes are on disk.
    const StagedFiles::Target& t = b[0];
    if (!t.removal) fileSystems.Sync(0);
    RunHook(Operation::kReplace, 0);
    if (t.removal) {
      if (::unlink(t.name.c_str()) != 0 && errno != ENOENT) {
        throw IoError("削除できません", t.name, errno);
      }
    } else if (::rename(b.TempOf(0).c_str(), t.name.c_str()) != 0) {
      throw IoError("置き換えられません", t.name, errno);
    }
    return;
  }

  const std::vector<Found> found = FindTargets(b, byFolder);
  // The new files reach the disk before the journal that names them, and the journal before
  // the first exchange: a journal found whole after a power loss names files that are whole.
  fileSystems.Sync(0);
  const std::filesystem::path journal = InDataFolder(suffix_, kJournalTail);
  WriteJournal(journal, b, byFolder, found, stagedSinceNs_);
  Ways ways;
  std::size_t started = 0;
  try {
    fileSystems.Sync(1);
    for (std::size_t i = 0; i < b.count; ++i) {
      RunHook(Operation::kReplace, i);
      started = i + 1;
      PutInPlace(b, i, found[i], ways);
    }
    fileSystems.Sync(2);  // every exchange on disk before the journal that finishes it goes
  } catch (...) {
    // Undone in reverse. Any failure is undone, not only a file's.
    bool undone = true;
    for (std::size_t i = started; undone && i-- > 0;) {
      if (b[i].done == Done::kNothing) continue;
      try {
        RunHook(Operation::kRestore, i);
      } catch (...) {
        undone = false;
        break;
      }
      undone = Undo(b, i);
    }
    // A journal that stays would put the new files in place later: then the step says so.
    if (undone && ::unlink(journal.c_str()) != 0 && errno != ENOENT) undone = false;
    if (undone) throw;
    journalLeft_ = true;
    try {
      throw;
    } catch (const IoError& e) {
      throw IoError(e, "（新しいファイルへの置き換えは次の処理が始まる前に済ませます）");
    }
  }

  // All is in place. The journal goes first: what the commit replaced or removed is then only
  // its owner's to remove, which needs no hold of the folder, and should this process end
  // meanwhile, a sweep removes it. A journal that stays is finished again by the next hold,
  // which then finds every new file in place; what cannot be removed stays on record.
  bool journalGone = false;
  try {
    RunHook(Operation::kRemoveJournal, 0);
    journalGone = ::unlink(journal.c_str()) == 0 || errno == ENOENT;
  } catch (const IoError&) {
  }
  if (journalGone) {
    alone.reset();
  } else {
    leftovers_ = true;
  }
  for (std::size_t i = 0; i < b.count; ++i) {
    const std::string kept = KeptName(b, i);
    if (kept.empty()) continue;
    try {
      RunHook(Operation::kDiscard, i);
      if (::unlink(kept.c_str()) != 0 && errno != ENOENT) leftovers_ = true;
    } catch (const IoError&) {
      leftovers_ = true;
    }
  }
}

bool CompleteInterruptedCommits() {
  bool finished = false;
  if (LookAtDataFolder().journal) {
    const DataFolderCommit alone;
    finished = FinishInterruptedCommits();
  }
  SweepEndedOwners();
  return finished;
}

void PassCommitPoint(StagedFiles::Operation operation, std::size_t index) {
  RunHook(operation, index);
}

DataFolderLook LookAtDataFolder() {
  DataFolderNames names = NamesOfOurs();
  DataFolderLook look;
  look.journal = !names.journals.empty();
  for (auto& mark : names.marks) {
    if (CommitWaitMarkHeld(mark)) look.waitingCommits.push_back(std::move(mark));
  }
  return look;
}

bool FinishInterruptedCommits() {
  const DataFolderNames names = NamesOfOurs();
  for (std::size_t i = 0; i < names.journals.size(); ++i) {
    const std::string& suffix = names.journals[i];
    RunHook(StagedFiles::Operation::kFinishJournal, i);
    FinishJournal(InDataFolder(suffix, kJournalTail), suffix);
    SweepIfEnded(suffix);
  }
  return !names.journals.empty();
}

CommitWaitMark::CommitWaitMark() {
  try {
    path_ = InDataFolder(NextSuffix(), kWaitTail);
    fd_ = CreateHeldFile(path_, std::string(kWaitHeader) + "\n");
  } catch (const IoError&) {
    fd_ = -1;  // a read-only folder, a full disk: the commit waits unmarked
  }
}

CommitWaitMark::~CommitWaitMark() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

bool CommitWaitMarkHeld(const std::filesystem::path& mark) {
  const int fd = OpenRegular(mark, O_RDONLY, kLargestRecord, nullptr);
  if (fd < 0) return false;
  int taken;
  while ((taken = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
  }
  const bool held = taken != 0 && errno == EWOULDBLOCK;
  // A mark nobody holds is an ended program's: it goes. One made the old way is held a
  // moment after it is named; should it go in between, its commit waits unmarked.
  if (taken == 0) ::unlink(mark.c_str());
  ::close(fd);
  return held;
}

}  // namespace meridax
