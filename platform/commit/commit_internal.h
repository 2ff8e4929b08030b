#pragma once

// What only the commit mechanism's own files share (the staged_*.cpp, data_folder_hold.cpp,
// data_folder_lock.cpp and the commit_*.cpp); outside them, only their tests include it. How
// the mechanism works is in platform/commit/COMMIT_PROTOCOL.md.

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/commit/commit_calls.h"
#include "platform/commit/commit_points.h"
#include "platform/files/fd.h"
#include "platform/files/io_error.h"

namespace meridax::staging {

// ---- Names of ours and the journal's format (commit_names.cpp) ----

// A temporary is "<target>.stage<pid>_<serial>"; the same with ".old" is the backup of the
// file it replaced where the file system cannot exchange two names. In the data folder,
// "COMMIT.stage<pid>_<serial>.journal" is the journal of a commit in progress, ".owner" the
// owner's record (its owner holds it locked for as long as it lives and lists there every
// folder it stages in, so a sweep knows for certain whose files are whose and that their owner
// has ended) and ".wait" the mark of a commit waiting for the readers. ".part" was the
// journal of earlier versions before it was whole: an ended owner's still goes.
inline constexpr std::string_view kTag = ".stage";
inline constexpr std::string_view kBackupTail = ".old";
inline constexpr std::string_view kPartTail = ".part";
inline constexpr std::string_view kJournalTail = ".journal";
inline constexpr std::string_view kOwnerTail = ".owner";
inline constexpr std::string_view kWaitTail = ".wait";
inline constexpr std::string_view kJournalName = "COMMIT";
inline constexpr std::string_view kJournalHeader = "MERIDAX COMMIT JOURNAL 4";
// The version before the step's line: still finished as it always was.
inline constexpr std::string_view kJournalHeaderWithoutStep = "MERIDAX COMMIT JOURNAL 3";
inline constexpr std::string_view kJournalFamily = "MERIDAX COMMIT JOURNAL ";
inline constexpr std::string_view kJournalEnd = "end ";
inline constexpr std::string_view kOwnerHeader = "MERIDAX STAGING OWNER 1";
inline constexpr std::string_view kWaitHeader = "MERIDAX COMMIT WAITING 1";
// An owner's record lists folders; one larger than this was not written by us.
inline constexpr off_t kLargestRecord = 1 << 20;

// ".stage<pid>_<serial>", never the same twice: serials start at random, so that a process
// never takes up the names of an ended one that had the same id.
std::string NextSuffix();

struct StagedName {
  std::string_view target;  // the name before the tag
  std::string_view suffix;  // ".stage<pid>_<serial>"
  std::string_view tail;    // "", ".old", ".part", ".journal", ".owner" or ".wait"
};

// Only names exactly of the form this file makes.
std::optional<StagedName> ParseStagedName(std::string_view name);

// A name of ours (a temporary, a backup, a journal, an owner's record, a wait mark, an earlier
// version's journal part): never a target, of a commit or of a journal.
inline bool IsNameOfOurs(std::string_view name) {
  return ParseStagedName(name).has_value();
}

// Whether `text` holds a control byte (below 0x20, or 0x7f). No line this file writes does:
// names are UTF-8 or code page 932, whose bytes never fall there, and a step's caption is
// written without them.
bool HoldsControlByte(std::string_view text);

// The one builder of names of ours, beside their parser: `target` with the suffix and a tail
// ("" for a temporary, kBackupTail for its backup).
std::string NameOfOurs(std::string_view target, std::string_view suffix,
                       std::string_view tail = {});

// The data folder's "COMMIT<suffix><tail>" (a journal, an owner's record, a wait mark).
std::filesystem::path InDataFolder(std::string_view suffix, std::string_view tail);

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
std::string CheckOf(std::string_view bytes);

// Invariant 7: folders are on record and in journals relative to the data folder, so that a drive
// moved, or reached by another path, is finished where it is now and never where it was.
std::string RelativeToData(const std::filesystem::path& folder);
std::filesystem::path FromData(std::string_view relative);

// A journal: "MERIDAX COMMIT JOURNAL 4", the suffix, "t" and the time (ns) no new file is
// older than, "s" and the caption of the step that made it (version 3 has no such line), then
// for each folder "d" and its path relative to the data folder followed by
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
  std::string recorded;  // as the journal names it: kept inside the data folder when finished
};
struct Journal {
  bool whole = false;
  bool otherVersion = false;  // an earlier version's: what it means is not known here
  // A line of a journal that is not ours: what a stop says of it (nullptr for none), and the
  // line as it shows it (its control bytes escaped, so the message is never cut).
  const char* notOurs = nullptr;
  std::string notOursLine;
  std::int64_t sinceNs = 0;
  std::string step;                    // the caption of the step that made it; "" where not known
  std::vector<JournalFolder> folders;  // as far as it was written
};

Journal ParseJournal(std::string_view text, std::string_view suffix);

// A journal's text as ParseJournal reads it, built a line at a time.
class JournalText {
 public:
  JournalText(std::string_view suffix, std::int64_t sinceNs, std::string_view step);
  void Folder(const std::filesystem::path& folder);
  // `kind` 'n' (with the new file's identity), 'e' or 'r'.
  void Entry(char kind, std::string_view identity, std::string_view name);
  // The text with its end line: whole.
  std::string Whole() &&;

 private:
  std::string text_;
  std::size_t lines_ = 0;
};

// The first lines of an owner's record.
std::string OwnerRecordHead(std::string_view suffix);

// The data folder's names of ours, from one listing.
struct DataFolderNames {
  std::vector<std::string> records;   // suffixes with an owner's record
  std::vector<std::string> journals;  // suffixes with a journal, in name order
  std::vector<std::string> marks;     // of commits that wait (or the user's files so named)
};

// Of the data folder open as `data`, its listing at its start (DataFolderDir::FromStart); none
// for -1.
DataFolderNames NamesOfOurs(int data);

// ---- The test hook (commit_points.cpp) ----

// Run at each point of the protocol (StagedFiles::SetHookForTesting).
void SetCommitHook(CommitHook hook);
void PassCommitPoint(CommitPoint point, std::size_t index);

// ---- Identities of temporaries (commit_identity.cpp) ----

// What tells the temporary a step made from a file made later under its name: the file
// system's handle of it, or where the file system has none, its device, inode and the time the
// inode was made. Of `path` below `dir`, never following a link at its end, or of the
// descriptor `dir` itself for an empty path. Nothing, with errno, when nothing stands there or
// it cannot be looked at.
// Where the file system has no handles, a temporary also carries a random mark of its own in
// an extended attribute, given as its first writer makes it (`mark`): inode numbers and birth
// times are handed straight back to the next file made, another program's among them.
std::optional<std::string> IdentityOf(int dir, const char* path, bool mark = false);

std::string Hex(std::string_view bytes);

// ---- The mechanism's own files (commit_io.cpp) ----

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

// The type of a listed entry of the folder `dir` (DT_REG, DT_DIR, ...): the listing's, else
// where it gives DT_UNKNOWN (ext2 without file types, some network file systems) the file
// system's, never following a link; DT_UNKNOWN where it cannot be looked at (gone meanwhile,
// or a file system that will not say).
unsigned char EntryType(int dir, const dirent64& entry);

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

// ---- The copy a file overwritten in place starts from (commit_copy.cpp) ----

// The file `name` of the folder `dir` (`from` in a failure), opened to be copied; nothing to
// copy when it does not stand, and then nothing is made for it either.
class FileCopy {
 public:
  FileCopy(int dir, const char* name, const std::filesystem::path& from);
  bool Stands() const { return static_cast<bool>(in_); }
  // Copies the whole file into `out`, a new temporary, and closes it. Throws IoError naming
  // `target`, the file the temporary stands for.
  void Into(Fd out, const std::filesystem::path& target);

 private:
  std::filesystem::path from_;
  Fd in_;
};

// ---- Syncs (commit_sync.cpp) ----

// One descriptor on each file system that the folders are on (the data folder's first), so that
// what was written there reaches the disk with one syncfs each: the data of thousands of new
// files costs the same call as one.
class FileSystems {
 public:
  // A folder held open, the file system it is on, and how a failure names it.
  struct Folder {
    int fd;
    dev_t dev;
    std::filesystem::path path;
  };
  // A commit's folders, held since it staged there, the data folder first; the descriptors
  // must outlive this object.
  explicit FileSystems(const std::vector<Folder>& folders);
  // Folders held open (a journal's, confined), after the data folder as this process holds it
  // (else opened once by its path); the descriptors must outlive this object.
  explicit FileSystems(const std::vector<std::pair<int, std::filesystem::path>>& folders);
  FileSystems(const FileSystems&) = delete;
  FileSystems& operator=(const FileSystems&) = delete;

  void Sync(std::size_t point) const;

 private:
  FileSystems();
  bool Holds(dev_t dev) const;

  struct Held {
    int fd;
    std::filesystem::path folder;
    dev_t dev;
    Fd own;  // none for a descriptor held elsewhere
  };
  std::vector<Held> held_;
};

// ---- This process's hold of the data folder (data_folder_hold.cpp) ----

enum class Hold : char { kNone, kShared, kAlone };

// What this process holds of the data folder. Only data_folder_lock.cpp changes it, and checks
// it after each change (CheckHold); its legal combinations are listed in data_folder_hold.cpp.
struct FolderHold {
  Fd fd;  // the data folder, open while any hold of this process lasts
  Hold hold = Hold::kNone;
  int readers = 0;      // readings open (DataFolderReading), nested ones counted
  int commits = 0;      // commits open (DataFolderCommit), nested ones counted
  bool paused = false;  // the readings' hold let go while a dialog waits for the operator
  // Why the readings' hold, let go, could not be taken back: said by the next reading or
  // commit, and by the reading's end, so that the step does not end well on unheld reads.
  std::exception_ptr lost;
};

FolderHold& TheHold();

// Stops the program (abort) where the hold, after `change`, is not one of its legal
// combinations: a fault of the program, which no file or other program can cause.
void CheckHold(const char* change);

// The data folder as this process holds it, for a commit's syncs; -1 when it holds none.
int DataFolderDescriptor();

// Stops the program (abort) where it would write, finish or remove a journal, or exchange a
// target, without holding the data folder alone (invariants 1 and 3). `what` says what was
// about to be done.
void RequireHeldAlone(const char* what);

// ---- Recovery and sweep (commit_recovery.cpp) ----

// Removes what ended owners left outside any commit, and the marks of ended waits.
void SweepEndedOwners();

// What a hold of the data folder must know of it before it reads: whether an interrupted
// commit's journal stands, and the marks of other programs' commits that wait for the
// readers to go (a dead program's marks are removed on the way). Throws IoError when the
// folder cannot be listed.
struct DataFolderLook {
  bool journal = false;
  std::vector<std::string> waitingCommits;  // their marks' names in the data folder
};
DataFolderLook LookAtDataFolder();

// Holding the data folder alone: finishes every journal that stands. Says whether there was
// one.
bool FinishInterruptedCommits();

// Whether a file under a wait mark's name holds a mark of ours: its header, or as a journal is
// read, a part of it (empty, or cut: a mark being made). Anything else is the user's.
bool WaitMarkText(std::string_view text);

// Whether the program that made the mark `name` in the data folder `data` still waits with
// it. A mark of ours that nobody holds is an ended program's, and goes; a file under such a
// name that is not a mark of ours is the user's: it stays, and nobody waits behind it.
bool CommitWaitMarkHeld(int data, const std::string& name);

}  // namespace meridax::staging
