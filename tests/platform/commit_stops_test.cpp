// What a program does with a journal or an owner's record it cannot finish as it is: one that
// names folders outside the data folder, one whose folder is gone, one of a drive copied back,
// one of another version. Nothing outside the data folder is touched, every stop names the
// journal and says what to do, and doing it ends with a whole set.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commit/commit_names.h"
#include "platform/commit/staged_files.h"
#include "platform/files/io_error.h"
#include "platform/formats/record_file.h"
#include "platform/formats/record_map.h"
#include "platform/formats/text_file.h"
#include "platform/window/step_host.h"
#include "platform/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/ended_commit.h"
#include "tests/support/five_targets.h"
#include "tests/support/system_faults.h"
#include "tests/support/temp_drive.h"
#include "tests/support/unprivileged.h"

namespace meridax {
namespace {

using Operation = StagedFiles::Operation;
using testing::ChildProcess;

// Run again without openat2 where the run says so.
[[maybe_unused]] const bool kOpenat2Refused = testing::RefuseOpenat2WhereTheRunSays();
using testing::FiveTargets;
using testing::ReadFile;
using testing::WriteFile;

// A journal of the given lines after the header and suffix, whole (with its end line) or cut.
std::string JournalText(std::string_view header, const std::vector<std::string>& lines,
                        bool whole = true, std::string_view suffix = ".stage4242_90") {
  std::string text = std::string(header) + "\n" + std::string(suffix) + "\n";
  for (const auto& line : lines) text += line + "\n";
  if (whole)
    text += "end " + std::to_string(lines.size() + 2) + " " + staging::CheckOf(text) + "\n";
  return text;
}

// The journal at `path` with the first `from` in it made `to`, whole still: its end line anew.
void ChangeJournal(const std::filesystem::path& path, std::string_view from, std::string_view to) {
  std::string text = ReadFile(path);
  text.erase(text.rfind('\n', text.size() - 2) + 1);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  const auto lines = std::count(text.begin(), text.end(), '\n');
  text += "end " + std::to_string(lines) + " " + staging::CheckOf(text) + "\n";
  WriteFile(path, text);
}

// The five targets' commit as the step "UM" makes it, killed after it put the first two in
// place (the sub-folder's two are still to go).
bool KillStepInItsExchanges(const FiveTargets& t) {
  return testing::KillUMAt(t, Operation::kReplace, 2);
}

// Planted by anyone who can write the data folder: a journal or an owner's record whose
// folder lies outside it. Nothing named there is renamed or removed; a journal stops the
// program, which names it; a record's outside folder is passed over and the record goes. A
// file in a sub-folder's place is no folder outside: the folder cannot be read.
TEST(CommitStopsTest, AJournalOrRecordNamingAFolderOutsideTheDataFolderTouchesNothingThere) {
  struct Case {
    const char* what;
    // The file planted in the data folder, given the outside folder.
    std::function<std::pair<std::string, std::string>(const std::filesystem::path& outside)> plant;
    // A journal: the program stops naming it, and says this. A record: it goes, its owner's
    // folders swept.
    const char* said;
  };
  const char* const outsideSaid = "データフォルダの外";
  const std::string v3 = "MERIDAX COMMIT JOURNAL 3";
  const auto journal = [](std::string text) {
    return std::make_pair(std::string("COMMIT.stage4242_90.journal"), std::move(text));
  };
  const auto record = [](const std::vector<std::string>& folders) {
    std::string text = "MERIDAX STAGING OWNER 1\n.stage4242_90\n";
    for (const auto& f : folders) text += f + "\n";
    return std::make_pair(std::string("COMMIT.stage4242_90.owner"), text);
  };
  const std::vector<Case> cases = {
      {"an absolute folder, a removal",
       [&](const auto& outside) {
         return journal(JournalText(v3, {"t0", "d" + outside.string(), "r/important.txt"}));
       },
       outsideSaid},
      {"a folder that climbs out, a removal",
       [&](const auto&) {
         return journal(JournalText(v3, {"t0", "d../outside", "r/important.txt"}));
       },
       outsideSaid},
      {"a folder that climbs out from a sub-folder, a new file",
       [&](const auto&) {
         return journal(JournalText(v3, {"t0", "dKYOSOBA/../../outside", "n00/important.txt"}));
       },
       outsideSaid},
      {"a sub-folder that is a link to outside, a removal",
       [&](const auto&) {
         return journal(JournalText(v3, {"t0", "dLINK", "r/important.txt"}));
       },
       outsideSaid},
      {"a name that climbs out",
       [&](const auto&) {
         return journal(JournalText(v3, {"t0", "d.", "r/../outside/important.txt"}));
       },
       outsideSaid},
      {"a cut journal rolled back, an absolute folder",
       [&](const auto& outside) {
         return journal(
             JournalText(v3, {"t0", "d" + outside.string(), "n00/important.txt"}, false));
       },
       outsideSaid},
      {"a file in a sub-folder's place",
       [&](const auto&) {
         return journal(JournalText(v3, {"t0", "dFILE", "r/important.txt"}));
       },
       "フォルダの場所にファイルがあります"},
      {"an ended owner's record",
       [&](const auto& outside) {
         return record({outside.string(), "../outside", "LINK", "KYOSOBA/../../outside"});
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FiveTargets t;
    const std::filesystem::path outside = t.drive().root() / "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directory_symlink(outside, t.drive().data() / "LINK");
    WriteFile(t.drive().data() / "FILE", "a file");
    for (const char* name :
         {"important.txt", "important.txt.stage4242_90", "important.txt.stage4242_90.old"}) {
      WriteFile(outside / name, name);
    }
    const auto before = testing::FolderBytes(outside);
    const auto [name, text] = c.plant(outside);
    WriteFile(t.drive().data() / name, text);

    const std::string said = testing::ProgramStartSays();
    EXPECT_EQ(testing::FolderBytes(outside), before);
    if (*c.said) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_NE(said.find((t.drive().data() / name).string()), std::string::npos) << said;
      EXPECT_EQ(t.Bytes().at(name), text);  // the journal stays, as does everything else
      EXPECT_EQ(t.TargetBytes(), FiveTargets::Old());
    } else {
      EXPECT_EQ(said, "");
      EXPECT_FALSE(std::filesystem::exists(t.drive().data() / name));  // swept clean
    }
    if (c.said == outsideSaid) {
      EXPECT_NE(said.find("削除"), std::string::npos) << said;
    }
  }
}

// An earlier version's record named its folders whole: where they lie inside the data folder
// they are still swept, also below its sub-folders.
TEST(CommitStopsTest, AnEarlierRecordsAbsoluteFolderInsideTheDataFolderIsStillSwept) {
  const FiveTargets t;
  const std::filesystem::path deep = t.drive().data() / "KYOSOBA" / "deep";
  std::filesystem::create_directories(deep);
  WriteFile(deep / "X.dat", "kept");
  WriteFile(deep / "X.dat.stage4242_90", "left");
  WriteFile(t.drive().data() / "COMMIT.stage4242_90.owner",
            "MERIDAX STAGING OWNER 1\n.stage4242_90\n" + deep.string() + "\n");
  EXPECT_EQ(testing::ProgramStartSays(), "");
  EXPECT_FALSE(std::filesystem::exists(deep / "X.dat.stage4242_90"));
  EXPECT_EQ(ReadFile(deep / "X.dat"), "kept");
  EXPECT_FALSE(std::filesystem::exists(t.drive().data() / "COMMIT.stage4242_90.owner"));
}

// A commit killed in its exchanges that cannot be finished as it stands: every program stops,
// naming the journal and what to do; the user who does it ends with the step's whole set and
// nothing of the commit left.
TEST(CommitStopsTest, EveryStopNamesTheJournalAndWhatToDoAndDoingItEndsWhole) {
  struct Case {
    const char* what;
    std::function<void(const FiveTargets&)> after;  // done to the drive after the kill
    std::vector<std::string> said;                  // in the message, besides the journal
  };
  const std::vector<Case> cases = {
      {"its sub-folder removed",
       [](const FiveTargets& t) { std::filesystem::remove_all(t.drive().data() / "KYOSOBA"); },
       {"コミットのフォルダがありません ", "「UM」", "を作り", "削除してから"}},
      {"the drive copied back with cp -r",
       [](const FiveTargets& t) {
         const std::string root = t.drive().root().string();
         const std::string command = "cp -r '" + root + "' '" + root + "-copy' && rm -rf '" + root +
                                     "' && mv '" + root + "-copy' '" + root + "'";
         ASSERT_EQ(std::system(command.c_str()), 0);
       },
       {"コミットの新旧を見分けられません ", "「UM」", "削除してから"}},
      {"its sub-folder made a link to a folder elsewhere",
       [](const FiveTargets& t) {
         const auto folder = t.drive().data() / "KYOSOBA";
         const auto elsewhere = t.drive().root() / "elsewhere";
         std::filesystem::rename(folder, elsewhere);
         std::filesystem::create_directory_symlink(elsewhere, folder);
       },
       {"データフォルダの外", "「UM」", "削除してから"}},
      {"a journal of another version",
       [](const FiveTargets& t) {
         const auto path = t.Journal();
         std::string text = ReadFile(path);
         text.replace(0, text.find('\n'), "MERIDAX COMMIT JOURNAL 2");
         WriteFile(path, text);
       },
       {"別の版のコミットの記録です ", "削除してから"}},
      // Lines with a control byte: no line of ours holds one, and none may cut the message.
      {"a NUL after its sub-folder",
       [](const FiveTargets& t) {
         ChangeJournal(t.Journal(), "\ndKYOSOBA\n", std::string("\ndKYOSOBA\0\n", 11));
       },
       {"制御文字", "（dKYOSOBA\\x00）", "何も変更していません", "「UM」", "削除してから"}},
      {"a NUL before its sub-folder",
       [](const FiveTargets& t) {
         ChangeJournal(t.Journal(), "\ndKYOSOBA\n", std::string("\nd\0KYOSOBA\n", 11));
       },
       {"制御文字", "（d\\x00KYOSOBA）", "何も変更していません", "「UM」", "削除してから"}},
      {"a NUL after a folder outside",
       [](const FiveTargets& t) {
         ChangeJournal(t.Journal(), "\ndKYOSOBA\n", std::string("\nd../KYOSOBA\0\n", 14));
       },
       {"制御文字", "（d../KYOSOBA\\x00）", "何も変更していません", "「UM」", "削除してから"}},
      {"a DEL in a target's name",
       [](const FiveTargets& t) { ChangeJournal(t.Journal(), "/C.dat\n", "/C\x7f.dat\n"); },
       {"制御文字", "/C\\x7f.dat）", "何も変更していません", "「UM」", "削除してから"}},
      {"a tab in the step's caption",
       [](const FiveTargets& t) { ChangeJournal(t.Journal(), "\nsUM\n", "\nsU\tM\n"); },
       {"制御文字", "（sU\\x09M）", "何も変更していません", "中断した処理", "削除してから"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FiveTargets t;
    ASSERT_TRUE(KillStepInItsExchanges(t));
    const std::filesystem::path journal = t.Journal();
    ASSERT_FALSE(journal.empty());
    c.after(t);
    const auto before = t.Bytes();

    const std::string said = testing::ProgramStartSays();
    EXPECT_EQ(said.find(journal.string()), said.find(' ') + 1) << said;
    for (const auto& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
    EXPECT_EQ(t.Bytes(), before);  // nothing renamed or removed
    // Stopped again, the same way, by the next program and by the next step.
    EXPECT_EQ(testing::ProgramStartSays(), said);
    RecordingHost host;
    RunStep(host, "SE/UM", [] { return "SE/UM 終わり"; });
    EXPECT_EQ(host.Status(), "SE/UM エラー: " + said);

    // What the message says: the folder made again where it says so, the journal removed, the
    // step run again.
    if (said.find("を作り") != std::string::npos) {
      std::filesystem::create_directory(t.drive().data() / "KYOSOBA");
    }
    std::filesystem::remove(journal);
    testing::OpenToEveryone(t.drive().root());
    EXPECT_EQ(testing::RunUMAgain(t), "UM 終わり");
    EXPECT_EQ(t.TargetBytes(), FiveTargets::New());
    for (const auto& [name, bytes] : testing::FolderBytes(t.drive().data())) {
      EXPECT_EQ(name.find(".stage"), std::string::npos) << name;
    }
  }
}

// Anyone who can write the data folder can plant a whole journal whose targets are files of the
// commit mechanism: an interrupted commit's journal or temporaries. Finished first, it would
// remove them and leave that commit half done. It is not ours: every program stops, naming it,
// and nothing is renamed or removed; once it is removed as the stop says, the interrupted commit
// is finished whole.
TEST(CommitStopsTest, AJournalWhoseTargetIsAFileOfTheCommitStopsAndTouchesNothing) {
  struct Case {
    const char* what;
    // The planted journal's folder and target, given the interrupted commit's suffix.
    std::function<std::vector<std::string>(const std::string& suffix)> lines;
  };
  const std::vector<Case> cases = {
      {"the interrupted commit's journal",
       [](const std::string& s) {
         return std::vector<std::string>{"d.", "r/COMMIT" + s + ".journal"};
       }},
      {"a temporary of the interrupted commit",
       [](const std::string& s) {
         return std::vector<std::string>{"dKYOSOBA", "r/C.dat" + s};
       }},
      {"a new file over the interrupted commit's owner's record",
       [](const std::string& s) {
         return std::vector<std::string>{"d.", "e/COMMIT" + s + ".owner"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FiveTargets t;
    ASSERT_TRUE(KillStepInItsExchanges(t));
    const std::filesystem::path interrupted = t.Journal();
    const std::string suffix = interrupted.stem().extension().string();
    // Finished before the interrupted one: journals are finished in the order of their names.
    const std::string plantedSuffix = ".stage10000000_0";
    ASSERT_LT(plantedSuffix, suffix);
    const auto planted = t.drive().data() / ("COMMIT" + plantedSuffix + ".journal");
    std::vector<std::string> lines = {"t0", "sUM"};
    for (const auto& line : c.lines(suffix)) lines.push_back(line);
    WriteFile(planted, JournalText("MERIDAX COMMIT JOURNAL 4", lines, true, plantedSuffix));
    testing::OpenToEveryone(t.drive().root());
    const auto before = t.Bytes();

    const std::string said = testing::RunUnprivileged(testing::ProgramStartSays);
    EXPECT_EQ(said.find(planted.string()), said.find(' ') + 1) << said;
    for (const char* part : {"コミット自身のファイル", "何も変更していません", "削除してから"}) {
      EXPECT_NE(said.find(part), std::string::npos) << said;
    }
    EXPECT_EQ(t.Bytes(), before);

    std::filesystem::remove(planted);
    EXPECT_EQ(testing::RunUnprivileged(testing::ProgramStartSays), "");
    EXPECT_EQ(t.Bytes(), FiveTargets::New());
  }
}

// A step's own journal is always ours: its caption reaches it without control bytes, so that
// killed in its exchanges it is finished by the next program; a target that is a name of ours,
// or holds a control byte, is refused before anything is written.
TEST(CommitStopsTest, AStepsOwnJournalIsAlwaysOurs) {
  const FiveTargets t;
  ASSERT_TRUE(testing::EndProcessDuringCommit(
      [&] {
        RecordingHost host;
        RunStep(host, "U\tM\x7f", [&] {
          t.StageAndCommit();
          return "";
        });
      },
      Operation::kReplace, 2));
  EXPECT_EQ(testing::ProgramStartSays(), "");
  EXPECT_EQ(t.Bytes(), FiveTargets::New());
  StagedFiles staged;
  for (const char* name : {"X.dat.stage12_3", "COMMIT.stage12_3.journal", "X\x7f.dat"}) {
    EXPECT_THROW(staged.Stage(t.drive().data() / name), IoError) << name;
  }
  EXPECT_THROW(staged.Remove(t.drive().data() / "KYOSOBA" / "D.dat.stage12_3.old"), IoError);
  EXPECT_EQ(t.Bytes(), FiveTargets::New());
}

// A sub-folder of an interrupted commit renamed and replaced by a link to another folder while
// the commit is being finished: the finishing looks and acts in the folder it opened, so the
// set there ends whole and nothing of the other folder is taken for it.
TEST(CommitStopsTest, AFolderSwappedForALinkWhileItsCommitIsFinishedEndsWhole) {
  const FiveTargets t;
  ASSERT_TRUE(KillStepInItsExchanges(t));
  const auto folder = t.drive().data() / "KYOSOBA";
  const auto moved = t.drive().root() / "moved";
  const auto other = t.drive().root() / "other";
  std::filesystem::create_directory(other);
  WriteFile(other / "D.dat", "other D");
  StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
    if (op != Operation::kTellNewFromOld || i != 0) return;
    std::filesystem::rename(folder, moved);
    std::filesystem::create_directory_symlink(other, folder);
  });
  const std::string said = testing::ProgramStartSays();
  StagedFiles::SetHookForTesting({});
  EXPECT_EQ(said, "");
  const std::map<std::string, std::string> whole = {{"C.dat", "new C.dat"}, {"D.dat", "new D.dat"}};
  EXPECT_EQ(testing::FolderBytes(moved), whole);
  EXPECT_EQ(testing::FolderBytes(other),
            (std::map<std::string, std::string>{{"D.dat", "other D"}}));
  EXPECT_EQ(ReadFile(t.Path(0)), "new A.dat");
}

// A commit that cannot be put in place for a cause the user can remove (a folder they may not
// write) names the file, the cause and the journal; once the cause is gone, the next program
// finishes it.
TEST(CommitStopsTest, AFinishingThatFailsNamesTheJournalToo) {
  const FiveTargets t;
  ASSERT_TRUE(KillStepInItsExchanges(t));
  const std::filesystem::path journal = t.Journal();
  testing::OpenToEveryone(t.drive().root());
  const auto folder = t.drive().data() / "KYOSOBA";
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const std::string said = testing::RunUnprivileged(testing::ProgramStartSays);
  EXPECT_EQ(said.rfind("置き換えられません " + t.Path(2).string() + " (", 0), 0u) << said;
  EXPECT_NE(said.find("権限がありません"), std::string::npos) << said;
  EXPECT_NE(said.find(journal.string()), std::string::npos) << said;
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  EXPECT_EQ(testing::RunUnprivileged(testing::ProgramStartSays), "");
  EXPECT_EQ(t.Bytes(), FiveTargets::New());
}

// A journal in the form of the version before the step was recorded is finished forward as it
// always was; one whose commit cannot be told apart names a file of the step.
TEST(CommitStopsTest, AJournalWithoutItsStepIsFinishedAsBeforeAndItsStopNamesAFile) {
  // The journal as the version before wrote it: no line of the step.
  const auto toVersion3 = [](const std::filesystem::path& path) {
    const std::string text = ReadFile(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_GE(lines.size(), 4u);
    std::vector<std::string> body;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
      if (!lines[i].starts_with("s")) body.push_back(lines[i]);
    }
    WriteFile(path, JournalText("MERIDAX COMMIT JOURNAL 3", body, true, lines[1]));
  };
  {
    const FiveTargets t;
    ASSERT_TRUE(KillStepInItsExchanges(t));
    toVersion3(t.Journal());
    EXPECT_EQ(testing::ProgramStartSays(), "");
    EXPECT_EQ(t.Bytes(), FiveTargets::New());
  }
  {
    const FiveTargets t;
    ASSERT_TRUE(KillStepInItsExchanges(t));
    toVersion3(t.Journal());
    std::filesystem::remove_all(t.drive().data() / "KYOSOBA");
    const std::string said = testing::ProgramStartSays();
    EXPECT_NE(said.find(t.Journal().string()), std::string::npos) << said;
    EXPECT_NE(said.find(t.Path(0).string() + " を書く処理"), std::string::npos) << said;
  }
}

// Targets on two file systems: an exchange fails after others succeeded on both. The undo
// reaches the disk before the journal goes; should that sync fail, the journal stays and
// the next program puts the new set in place.
TEST(CommitStopsTest, TheUndoOfAFailedCommitIsSyncedBeforeItsJournalGoes) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
    GTEST_SKIP() << "no mount namespace of its own";
  }
  const auto onTwoFileSystems = [](const FiveTargets& t) {
    const auto folder = t.drive().data() / "KYOSOBA";
    const std::string d = ReadFile(folder / "D.dat");
    ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr), 0);
    WriteFile(folder / "D.dat", d);
  };
  {
    const FiveTargets t;
    onTwoFileSystems(t);
    std::vector<std::string> seen;
    ChildProcess child([&](ChildProcess&) {
      StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
        if (op == Operation::kReplace && i == 3) throw IoError("置き換えられません", t.Path(3));
        if (op == Operation::kRestore) seen.push_back("restore " + std::to_string(i));
        if (op == Operation::kSync) {
          seen.push_back("sync " + std::to_string(i) + (t.HasJournal() ? " journal" : ""));
        }
      });
      try {
        t.StageAndCommit();
      } catch (const IoError&) {
        seen.push_back(t.HasJournal() ? "journal" : "no journal");
      }
      const std::vector<std::string> expected = {"sync 0",    "sync 1 journal", "restore 2",
                                                 "restore 1", "restore 0",      "sync 3 journal",
                                                 "no journal"};
      if (seen != expected) ::_exit(2);
    });
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(t.Bytes(), FiveTargets::Old());
    ::umount(t.Path(2).parent_path().c_str());
  }
  {
    const FiveTargets t;
    onTwoFileSystems(t);
    ChildProcess child([&](ChildProcess&) {
      StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
        if (op == Operation::kReplace && i == 3) throw IoError("置き換えられません", t.Path(3));
        if (op == Operation::kSync && i == 3)
          throw IoError("書き込めません", t.drive().data(), EIO);
      });
      try {
        t.StageAndCommit();
      } catch (const IoError& e) {
        if (std::string(e.what()).find("次の処理が始まる前に済ませます") == std::string::npos) {
          ::_exit(2);
        }
      }
      ::_exit(t.HasJournal() ? 0 : 3);
    });
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(testing::ProgramStartSays(), "");
    EXPECT_EQ(t.Bytes(), FiveTargets::New());
    ::umount(t.Path(2).parent_path().c_str());
  }
}

// A failure names what the user can act on: the target or its folder, never a temporary or
// the owner's record of the commit mechanism.
TEST(CommitStopsTest, AFailureNamesTheTargetOrItsFolderNotAFileOfTheCommit) {
  struct Case {
    const char* what;
    const char* closed;  // the folder the user may not write, below the data folder
    const char* named;   // the path the message names, below the data folder
  };
  const std::vector<Case> cases = {
      {"the target's folder", "KYOSOBA", "KYOSOBA/C.dat"},
      {"the data folder", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FiveTargets t;
    testing::OpenToEveryone(t.drive().root());
    const auto closed = *c.closed ? t.drive().data() / c.closed : t.drive().data();
    ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
    const std::string said = testing::RunUnprivileged([&] {
      RecordingHost host;
      RunStep(host, "UM", [&] {
        t.StageAndCommit();
        return "UM 終わり";
      });
      return host.Status();
    });
    const auto named = *c.named ? t.drive().data() / c.named : t.drive().data();
    EXPECT_NE(said.find(named.string() + " ("), std::string::npos) << said;
    EXPECT_NE(said.find("権限がありません"), std::string::npos) << said;
    EXPECT_EQ(said.find(".stage"), std::string::npos) << said;
    EXPECT_EQ(t.Bytes(), FiveTargets::Old());
  }
}

// A user's own file merely named like a temporary is no file of the commit's: a failure over it
// names it as it is. The same failure over a step's temporary names the target.
TEST(CommitStopsTest, AFileMerelyNamedLikeATemporaryKeepsItsNameInAFailure) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> open;
  };
  const std::vector<Case> cases = {
      {"written", [](const auto& path) { TextWriter(path, TextWriter::Mode::kOutput); }},
      {"read", [](const auto& path) { TextInput(path).AtEnd(); }},
      {"records", [](const auto& path) { RecordFile(path, 8); }},
      {"records mapped", [](const auto& path) { RecordMap(path, 8); }},
  };
  const auto said = [](const Case& c, const std::filesystem::path& path) -> std::string {
    try {
      c.open(path);
    } catch (const IoError& e) {
      return e.what();
    }
    return "no failure";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::TempDrive drive;
    // A folder where a file is looked for fails each of them.
    const auto users = drive.data() / "X.dat.stage12_3";
    std::filesystem::create_directory(users);
    EXPECT_NE(said(c, users).find(users.string() + " ("), std::string::npos) << said(c, users);

    StagedFiles staged;
    const auto target = drive.data() / "Y.dat";
    const auto temp = staged.Stage(target);
    std::filesystem::create_directory(temp);
    const std::string failure = said(c, temp);
    EXPECT_NE(failure.find(target.string() + " ("), std::string::npos) << failure;
    EXPECT_EQ(failure.find(".stage"), std::string::npos) << failure;
  }
}

}  // namespace
}  // namespace meridax
