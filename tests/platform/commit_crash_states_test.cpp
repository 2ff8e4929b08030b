// Every state a commit can leave when its process is killed or the machine loses power at one
// of its points, found the way crash-consistency checkers of file systems find them: the points
// of a clean commit are recorded, then the commit is run again and ended at each point in turn,
// and for a power loss what had not reached the disk there is taken away. Each state is then
// recovered by another process, as the next program would, and must show one whole set.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commit/data_folder_lock.h"
#include "platform/commit/staged_files.h"
#include "tests/support/five_targets.h"
#include "tests/support/temp_drive.h"

namespace meridax {
namespace {

using testing::FiveTargets;
using Operation = StagedFiles::Operation;

// How a child ended: at the chosen point, or at a point other than the clean commit's.
constexpr int kEnded = 70;
constexpr int kDiverged = 71;

struct Point {
  Operation operation;
  std::size_t index;
  bool operator==(const Point&) const = default;
};

std::string NameOf(Point p) {
  static const char* const kNames[] = {
      "kReplace",       "kRestore",    "kWriteJournal",  "kDiscard",        "kSync",
      "kRemoveJournal", "kHoldFolder", "kFinishJournal", "kTellNewFromOld", "kTakeRecord"};
  return std::string(kNames[static_cast<int>(p.operation)]) + " " + std::to_string(p.index);
}

struct ChildEnd {
  int status = -1;  // the exit status, -1 when killed by a signal
  std::string output;
};

// Runs `body` in a child process and brings back what it returned: status 0, or 1 with the
// message when it threw. A body that ends the process itself (::_exit) brings back nothing.
ChildEnd InChild(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::close(out[0]);
    std::string text;
    int code = 0;
    try {
      text = body();
    } catch (const std::exception& e) {
      text = e.what();
      code = 1;
    } catch (...) {
      code = 1;
    }
    for (std::string_view rest = text; !rest.empty();) {
      const ssize_t n = ::write(out[1], rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::_exit(code);
  }
  ::close(out[1]);
  ChildEnd end;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    end.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) end.status = WEXITSTATUS(status);
  return end;
}

std::string Describe(const std::map<std::string, std::string>& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += name + "=\"" + bytes + "\"\n";
  return text;
}

// The points a clean commit of the five targets passes, in order.
std::vector<Point> PointsOfACleanCommit() {
  const FiveTargets t;
  std::vector<Point> points;
  const ChildEnd end = InChild([&] {
    std::string seen;
    StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
      seen += std::to_string(static_cast<int>(op)) + " " + std::to_string(i) + "\n";
    });
    t.StageAndCommit();
    return seen;
  });
  if (end.status != 0 || t.TargetBytes() != FiveTargets::New()) return {};
  for (std::size_t at = 0; at < end.output.size();) {
    const std::size_t line = end.output.find('\n', at);
    const std::string text = end.output.substr(at, line - at);
    const std::size_t space = text.find(' ');
    points.push_back({static_cast<Operation>(std::stoi(text.substr(0, space))),
                      std::stoul(text.substr(space + 1))});
    at = line + 1;
  }
  return points;
}

// What had not reached the disk when the process ended at point `k`: a hook runs before its
// operation, so a sync has passed only once a later point has been reached. The owner's record
// reaches the disk with the new files' sync.
struct Unsynced {
  bool newFiles = false;
  bool record = false;
  bool journal = false;  // written and not synced
};

Unsynced UnsyncedAt(const std::vector<Point>& points, std::size_t k) {
  const auto first = [&](Point p) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i] == p) return i;
    }
    return points.size();
  };
  const std::size_t syncNew = first({Operation::kSync, 0});
  const std::size_t journalWritten = first({Operation::kWriteJournal, 0});
  const std::size_t syncJournal = first({Operation::kSync, 1});
  return {k <= syncNew, k <= syncNew, journalWritten < k && k <= syncJournal};
}

// What a state loses of the bytes that were not on disk.
enum class Cut { kKeep, kEmpty, kHalf, kHeaderLines };
struct Loss {
  const char* name;
  Cut newFiles;
  Cut journal;
  Cut record;
};

constexpr Loss kLosses[] = {
    {"killed", Cut::kKeep, Cut::kKeep, Cut::kKeep},
    {"power lost: the new files' bytes", Cut::kEmpty, Cut::kKeep, Cut::kKeep},
    {"power lost: the journal's bytes", Cut::kKeep, Cut::kEmpty, Cut::kKeep},
    {"power lost: every byte not synced, the owner's record's too", Cut::kEmpty, Cut::kEmpty,
     Cut::kEmpty},
    {"power lost: the second half of the journal", Cut::kKeep, Cut::kHalf, Cut::kKeep},
    {"power lost: the owner's record's folders, its two header lines kept", Cut::kKeep, Cut::kKeep,
     Cut::kHeaderLines},
};

// Cuts `path` as `cut` says; whether it lost any byte.
bool CutFile(const std::filesystem::path& path, Cut cut, std::size_t& keep) {
  if (cut == Cut::kKeep) return false;
  const std::string bytes = testing::ReadFile(path);
  keep = 0;
  if (cut == Cut::kHalf) keep = bytes.size() / 2;
  if (cut == Cut::kHeaderLines) {
    const std::size_t first = bytes.find('\n');
    const std::size_t second = first == std::string::npos ? first : bytes.find('\n', first + 1);
    keep = second == std::string::npos ? bytes.size() : second + 1;
  }
  if (keep >= bytes.size()) return false;
  std::filesystem::resize_file(path, keep);
  return true;
}

// Takes from the data folder what `loss` loses of what was not synced; says what went, each
// file by what it is (its target, "journal" or "record") and the bytes it kept, so that a state
// reached by two losses is told apart from others, whatever the names' pid and serial.
std::string Lose(const FiveTargets& t, const Loss& loss, Unsynced unsynced) {
  std::string lost;
  for (const auto& [name, bytes] : t.Bytes()) {
    const std::string file = std::filesystem::path(name).filename().string();
    const bool ours = file.starts_with("COMMIT");
    Cut cut = Cut::kKeep;
    if (!ours && file.find(".stage") != std::string::npos && unsynced.newFiles) {
      cut = loss.newFiles;
    } else if (ours && file.ends_with(".journal") && unsynced.journal) {
      cut = loss.journal;
    } else if (ours && file.ends_with(".owner") && unsynced.record) {
      cut = loss.record;
    }
    if (std::size_t keep = 0; CutFile(t.drive().data() / name, cut, keep)) {
      const std::string kind = !ours                        ? name.substr(0, name.find(".stage"))
                               : file.ends_with(".journal") ? "journal"
                                                            : "record";
      lost += kind + " kept " + std::to_string(keep) + "\n";
    }
  }
  return lost;
}

// Whether a journal stands whole on disk in the state: what every recovery must then finish.
bool WholeJournalOnDisk(const std::vector<Point>& points, std::size_t k, const Loss& loss,
                        Unsynced unsynced) {
  bool written = k == points.size();
  for (std::size_t i = 0; i < k && i < points.size(); ++i) {
    written = written || points[i] == Point{Operation::kWriteJournal, 0};
  }
  return written && !(unsynced.journal && loss.journal != Cut::kKeep);
}

// How the next program meets the state: as it starts, or first as a reader that holds the
// folder (it sees the targets then; what ended owners left goes with the next start).
struct Recovery {
  const char* name;
  bool readerFirst;
};
constexpr Recovery kRecoveries[] = {{"recovered by a program's start", false},
                                    {"recovered by a reader, then a program's start", true}};

TEST(CommitCrashStatesTest, EveryKillAndPowerLossAtEveryPointRecoversToOneWholeSet) {
  const std::vector<Point> points = PointsOfACleanCommit();
  ASSERT_FALSE(points.empty()) << "the clean commit failed";
  // The commit's own points must all be there, or the states below miss some.
  for (const Point p :
       {Point{Operation::kSync, 0}, Point{Operation::kWriteJournal, 0}, Point{Operation::kSync, 1},
        Point{Operation::kReplace, 0}, Point{Operation::kReplace, 4}, Point{Operation::kSync, 2},
        Point{Operation::kRemoveJournal, 0}}) {
    EXPECT_NE(std::find(points.begin(), points.end(), p), points.end()) << NameOf(p);
  }

  std::size_t explored = 0;
  // k == points.size(): the commit ran to its end.
  for (std::size_t k = 0; k <= points.size(); ++k) {
    const std::string where =
        k < points.size() ? "ended at point " + std::to_string(k) + " (" + NameOf(points[k]) + ")"
                          : std::string("ran to its end");
    const Unsynced unsynced = k < points.size() ? UnsyncedAt(points, k) : Unsynced{};
    std::set<std::string> seen;  // what the states at this point lost: each is explored once
    for (const Loss& loss : kLosses) {
      if (k == points.size() && &loss != &kLosses[0]) break;
      const auto expected =
          WholeJournalOnDisk(points, k, loss, unsynced) ? FiveTargets::New() : FiveTargets::Old();
      for (const Recovery& recovery : kRecoveries) {
        SCOPED_TRACE(where + ", " + loss.name + ", " + recovery.name);
        const FiveTargets t;
        const ChildEnd crash = InChild([&] {
          std::size_t calls = 0;
          StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
            const std::size_t call = calls++;
            if (call >= points.size() || !(points[call] == Point{op, i})) ::_exit(kDiverged);
            if (call != k) return;
            testing::WriteFile(t.drive().root() / "lost", Lose(t, loss, unsynced));
            ::_exit(kEnded);
          });
          t.StageAndCommit();
          return std::string();
        });
        ASSERT_EQ(crash.status, k < points.size() ? kEnded : 0)
            << crash.output << " (" << kDiverged
            << ": it passed other points than the clean commit)";
        if (k < points.size()) {
          const std::string lost = testing::ReadFile(t.drive().root() / "lost");
          if (&recovery == &kRecoveries[0] && !seen.insert(lost).second) break;
        }
        ++explored;

        if (recovery.readerFirst) {
          const ChildEnd reader = InChild([&] {
            const DataFolderReading reading;
            return Describe(t.TargetBytes());
          });
          ASSERT_EQ(reader.status, 0) << reader.output;
          EXPECT_EQ(reader.output, Describe(expected)) << "what the reader saw";
        }
        const ChildEnd start = InChild([] {
          CompleteInterruptedCommits();
          return std::string();
        });
        ASSERT_EQ(start.status, 0) << start.output;

        EXPECT_EQ(t.TargetBytes(), expected);
        const auto after = t.Bytes();
        std::vector<std::string> left;
        for (const auto& [name, bytes] : after) {
          if (name.find(".stage") != std::string::npos) left.push_back(name);
        }
        EXPECT_EQ(left, std::vector<std::string>()) << "left in the data folder";
        EXPECT_FALSE(CompleteInterruptedCommits()) << "a second recovery finished a commit";
        EXPECT_EQ(t.Bytes(), after) << "a second recovery changed the data folder";
      }
    }
  }
  std::cout << "[          ] " << points.size() << " points, " << explored
            << " states explored and recovered\n";
}

}  // namespace
}  // namespace meridax
