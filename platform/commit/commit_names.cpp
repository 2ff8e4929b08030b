// The names of ours and the journal's format.

#include "platform/commit/commit_names.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <random>

#include "platform/commit/commit_calls.h"
#include "platform/commit/commit_identity.h"
#include "platform/commit/commit_io.h"
#include "platform/files/drive.h"

namespace meridax::staging {

namespace {

constexpr std::string_view kJournalHeader = "MERIDAX COMMIT JOURNAL 4";
// The version before the step's line: still finished as it always was.
constexpr std::string_view kJournalHeaderWithoutStep = "MERIDAX COMMIT JOURNAL 3";
constexpr std::string_view kJournalFamily = "MERIDAX COMMIT JOURNAL ";
constexpr std::string_view kJournalEnd = "end ";
constexpr std::string_view kOwnerHeader = "MERIDAX STAGING OWNER 1";

}  // namespace

std::string NextSuffix() {
  static std::atomic<unsigned> serial{std::random_device{}()};
  return std::string(kTag) + std::to_string(::getpid()) + "_" + std::to_string(serial++);
}

namespace {

// Digits as std::to_string writes them: no sign, no leading zero.
const char* Digits(const char* p, const char* end) {
  const char* q = p;
  while (q != end && *q >= '0' && *q <= '9') ++q;
  if (q == p || (*p == '0' && q - p > 1)) return nullptr;
  return q;
}

}  // namespace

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

std::string NameOfOurs(std::string_view target, std::string_view suffix, std::string_view tail) {
  std::string name;
  name.reserve(target.size() + suffix.size() + tail.size());
  name.append(target).append(suffix).append(tail);
  return name;
}

std::filesystem::path InDataFolder(std::string_view suffix, std::string_view tail) {
  return DataPath() / NameOfOurs(kJournalName, suffix, tail);
}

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

std::string RelativeToData(const std::filesystem::path& folder) {
  const auto data = std::filesystem::absolute(DataPath()).lexically_normal();
  return std::filesystem::absolute(folder).lexically_normal().lexically_relative(data).native();
}

namespace {

std::filesystem::path FromData(std::string_view relative) {
  // An earlier version's record names the folder whole: the path stays as it is.
  return (DataPath() / std::string(relative)).lexically_normal();
}

}  // namespace

bool HoldsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7f;
  });
}

namespace {

// A line that is not ours as a stop shows it: each control byte as \x<hex>, so that no NUL cuts
// the message, and no longer than a status line can show.
std::string ShownLine(std::string_view line) {
  constexpr std::size_t kLongest = 120;
  std::string shown;
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (shown.size() >= kLongest && (b & 0xc0) != 0x80) {  // not within a character
      shown += "…";
      break;
    }
    if (b < 0x20 || b == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
      shown += escaped;
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

Journal NotOurs(Journal journal, const char* why, std::string_view line) {
  journal.notOurs = why;
  journal.notOursLine = ShownLine(line);
  return journal;
}

}  // namespace

Journal ParseJournal(std::string_view text, std::string_view suffix) {
  Journal journal;
  Lines lines(text);
  const auto header = lines.Next();
  if (!header) return journal;
  if (*header != kJournalHeader && *header != kJournalHeaderWithoutStep) {
    journal.otherVersion = header->starts_with(kJournalFamily);
    return journal;
  }
  if (lines.Next() != suffix) return journal;
  while (const auto line = lines.Next()) {
    if (HoldsControlByte(*line)) {
      return NotOurs(std::move(journal), "コミットの記録にこのシステムが書かない制御文字があります",
                     *line);
    }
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
    } else if (kind == 's' && *header == kJournalHeader && journal.folders.empty()) {
      journal.step = rest;
    } else if (kind == 'd') {
      journal.folders.push_back({FromData(rest), {}, std::string(rest)});
    } else if ((kind == 'n' || kind == 'e' || kind == 'r') && !journal.folders.empty() &&
               rest.find('/') != std::string_view::npos) {
      const std::size_t slash = rest.find('/');
      if (IsNameOfOurs(rest.substr(slash + 1))) {
        return NotOurs(std::move(journal), "コミットの記録がコミット自身のファイルを指しています",
                       *line);
      }
      journal.folders.back().entries.push_back(
          {kind, std::string(rest.substr(slash + 1)), std::string(rest.substr(0, slash))});
    } else {
      return journal;
    }
  }
  return journal;
}

JournalText::JournalText(std::string_view suffix, std::int64_t sinceNs, std::string_view step) {
  text_.append(kJournalHeader).append("\n").append(suffix).append("\n");
  text_.append("t").append(std::to_string(sinceNs)).append("\n");
  text_.append("s").append(step).append("\n");
  lines_ = 4;
}

void JournalText::Folder(const std::filesystem::path& folder) {
  text_.append("d").append(RelativeToData(folder)).append("\n");
  ++lines_;
}

void JournalText::Entry(char kind, std::string_view identity, std::string_view name) {
  text_.push_back(kind);
  if (kind == 'n') text_.append(Hex(identity));
  text_.append("/").append(name).append("\n");
  ++lines_;
}

std::string JournalText::Whole() && {
  const std::string check = CheckOf(text_);
  text_.append(kJournalEnd).append(std::to_string(lines_)).append(" ").append(check).append("\n");
  return std::move(text_);
}

std::string OwnerRecordHead(std::string_view suffix) {
  std::string head(kOwnerHeader);
  head.append("\n").append(suffix).append("\n");
  return head;
}

namespace {

// Whether the file under a journal's name is one of ours: a journal as far as it was written,
// down to none of it (a power loss before its first block reached the disk), or an earlier
// version's. One that cannot be read is taken for ours: it stops whoever must finish it.
bool JournalOfOurs(int data, const std::string& name) {
  const sys::Opened file =
      OpenRegularAt(data, name.c_str(), O_RDONLY, std::numeric_limits<off_t>::max(), nullptr);
  if (!file) return file.error != ENOENT && file.error != EINVAL && file.error != ELOOP;
  char head[64];
  std::size_t n = 0;
  if (sys::Read(file.fd.get(), head, sizeof head, n) != 0) return true;
  const std::string_view start(head, n);
  const std::string header = std::string(kJournalHeader) + "\n";
  return start.starts_with(kJournalFamily) ||
         std::string_view(header).starts_with(start.substr(0, header.size()));
}

}  // namespace

unsigned char EntryType(int dir, const dirent64& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct statx st {};
  if (sys::StatxAt(dir, entry.d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, st) != 0) {
    return DT_UNKNOWN;
  }
  return static_cast<unsigned char>(IFTODT(st.stx_mode));
}

bool WaitMarkText(std::string_view text) {
  const std::string mark = std::string(kWaitHeader) + "\n";
  return std::string_view(mark).starts_with(text);
}

DataFolderNames NamesOfOurs(int data) {
  DataFolderNames found;
  if (data < 0) return found;  // a data folder that does not stand holds nothing
  ForEachName(data, DataPath(), [&](const dirent64& entry) {
    const std::string_view name(entry.d_name);
    if (!name.starts_with(kJournalName)) return;
    const auto parsed = ParseStagedName(name);
    if (!parsed || parsed->target != kJournalName) return;
    if (parsed->tail == kOwnerTail) found.records.emplace_back(parsed->suffix);
    if (parsed->tail != kJournalTail && parsed->tail != kWaitTail) return;
    // Only a file can be a journal or a mark: a pipe or a folder under such a name is the
    // user's. One whose type cannot be told is opened as a file, which says what it is.
    if (const unsigned char type = EntryType(data, entry); type != DT_REG && type != DT_UNKNOWN) {
      return;
    }
    if (parsed->tail == kJournalTail) found.journals.emplace_back(parsed->suffix);
    if (parsed->tail == kWaitTail) found.marks.emplace_back(name);
  });
  // A file merely named like a journal, with no record beside it, is the user's.
  std::erase_if(found.journals, [&](const std::string& suffix) {
    return std::find(found.records.begin(), found.records.end(), suffix) == found.records.end() &&
           !JournalOfOurs(data, NameOfOurs(kJournalName, suffix, kJournalTail));
  });
  std::sort(found.journals.begin(), found.journals.end());
  return found;
}

}  // namespace meridax::staging
