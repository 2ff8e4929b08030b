#pragma once

// Names of ours and the journal's format (commit_names.cpp): for the files of the mechanism that
// make, read or look for them (the commit, its owners, its step's name, the wait marks,
// confinement's stops, recovery), and for tests that write a journal by hand.

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridax::staging {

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
inline constexpr std::string_view kWaitHeader = "MERIDAX COMMIT WAITING 1";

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

// The type of a listed entry of the folder `dir` (DT_REG, DT_DIR, ...): the listing's, else
// where it gives DT_UNKNOWN (ext2 without file types, some network file systems) the file
// system's, never following a link; DT_UNKNOWN where it cannot be looked at (gone meanwhile,
// or a file system that will not say).
unsigned char EntryType(int dir, const dirent64& entry);

// Whether a file under a wait mark's name holds a mark of ours: its header, or as a journal is
// read, a part of it (empty, or cut: a mark being made). Anything else is the user's.
bool WaitMarkText(std::string_view text);

}  // namespace meridax::staging
