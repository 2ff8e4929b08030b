// A commit whose folders are moved aside, and a link to a copy outside the data folder put in
// their place, at each point of the commit. Before it holds the data folder alone it stops,
// naming the folder and changing nothing; after, it acts and syncs only through the folders it
// staged in. Nothing lands in the copies, and a one-file commit syncs before it returns.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/commit/staged_files.h"
#include "platform/files/io_error.h"
#include "platform/formats/text_file.h"
#include "tests/support/five_targets.h"
#include "tests/support/temp_drive.h"

namespace meridax {
namespace {

namespace fs = std::filesystem;
using Operation = StagedFiles::Operation;
using testing::FiveTargets;
using testing::FolderBytes;
using testing::ReadFile;
using testing::WriteFile;

// The folder staged in, moved aside; a copy of it outside the data folder, and a link to the
// copy where the folder stood.
struct Swap {
  fs::path folder;
  fs::path aside;
  fs::path copy;
  std::map<std::string, std::string> copied;  // the copy's files as made

  Swap(const fs::path& swapped, const fs::path& root)
      : folder(swapped), aside(root / "aside"), copy(root / "copy") {}
  void Make() {
    fs::rename(folder, aside);
    fs::copy(aside, copy, fs::copy_options::recursive);
    fs::create_directory_symlink(copy, folder);
    copied = FolderBytes(copy);
  }
};

// The five targets' files where they were staged: the sub-folder's two in the folder moved
// aside, or all of them there where the data folder itself was.
std::map<std::string, std::string> StagedIn(const FiveTargets& t, const Swap& s, bool whole) {
  if (whole) return FolderBytes(s.aside);
  std::map<std::string, std::string> bytes;
  for (const auto& [name, content] : FolderBytes(t.drive().data())) {
    if (!name.starts_with("KYOSOBA/")) bytes[name] = content;
  }
  for (const auto& [name, content] : FolderBytes(s.aside)) bytes["KYOSOBA/" + name] = content;
  return bytes;
}

TEST(CommitFoldersTest, AFolderSwappedAtEachPointOfTheCommitTakesNothingOutside) {
  struct Case {
    const char* what;
    Operation point;
    std::size_t index;
    bool stops;  // the commit stops naming the folder; else it ends in the folders it staged in
  };
  const std::vector<Case> cases = {
      {"before the new files' sync", Operation::kSync, 0, true},
      {"about to hold the data folder alone", Operation::kHoldFolder, 1, true},
      {"about to write the journal", Operation::kWriteJournal, 0, false},
      {"the journal written", Operation::kSync, 1, false},
      {"first exchange", Operation::kReplace, 0, false},
      {"second exchange", Operation::kReplace, 1, false},
      {"third exchange", Operation::kReplace, 2, false},
      {"fourth exchange", Operation::kReplace, 3, false},
      {"fifth exchange", Operation::kReplace, 4, false},
      {"the exchanges done", Operation::kSync, 2, false},
      {"about to remove the journal", Operation::kRemoveJournal, 0, false},
      {"first discard", Operation::kDiscard, 0, false},
      {"last discard", Operation::kDiscard, 3, false},
  };
  for (const bool whole : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (whole ? ", the data folder" : ", a sub-folder"));
      const FiveTargets t;
      Swap s(whole ? t.drive().data() : t.drive().data() / "KYOSOBA", t.drive().root());
      StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
        if (op == c.point && i == c.index && s.copied.empty()) s.Make();
      });
      std::string said;
      try {
        t.StageAndCommit();
      } catch (const IoError& e) {
        said = e.what();
      }
      StagedFiles::SetHookForTesting({});
      ASSERT_FALSE(s.copied.empty());
      EXPECT_EQ(FolderBytes(s.copy), s.copied);
      if (c.stops) {
        EXPECT_EQ(
            said.rfind(
                "コミットするフォルダが書き出した時のものではありません " + s.folder.string(), 0),
            0u)
            << said;
        EXPECT_NE(said.find("何も変更していません"), std::string::npos) << said;
        EXPECT_EQ(StagedIn(t, s, whole), FiveTargets::Old());
      } else {
        EXPECT_EQ(said, "");
        EXPECT_EQ(StagedIn(t, s, whole), FiveTargets::New());
      }
    }
  }
}

// An exchange fails and the commit undoes itself while the folder is swapped: the undo puts
// the old files back where they were exchanged, not in the copy.
TEST(CommitFoldersTest, AnUndoWhileAFolderIsSwappedRestoresWhereTheCommitExchanged) {
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "the data folder" : "a sub-folder");
    const FiveTargets t;
    Swap s(whole ? t.drive().data() : t.drive().data() / "KYOSOBA", t.drive().root());
    StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
      if (op == Operation::kReplace && i == 4) throw IoError("置き換えられません", t.Path(4));
      if (op == Operation::kRestore && i == 3) s.Make();
    });
    EXPECT_THROW(t.StageAndCommit(), IoError);
    StagedFiles::SetHookForTesting({});
    ASSERT_FALSE(s.copied.empty());
    EXPECT_EQ(FolderBytes(s.copy), s.copied);
    EXPECT_EQ(StagedIn(t, s, whole), FiveTargets::Old());
  }
}

// A commit of one file has no journal: its rename (or removal) goes through the folder held,
// and reaches the disk before the commit returns.
TEST(CommitFoldersTest, AOneFileCommitActsInItsFolderAndSyncsBeforeItReturns) {
  struct Case {
    const char* what;
    bool removal;
    bool stands;  // the target stands before
    bool swap;
    bool wholeDataFolder;  // the target in the data folder, which is what is swapped
  };
  const std::vector<Case> cases = {
      {"a file replaced", false, true, false, false},
      {"a new file", false, false, false, false},
      {"a file removed", true, true, false, false},
      {"nothing to remove", true, false, false, false},
      {"a file replaced, its folder swapped", false, true, true, false},
      {"a file removed, its folder swapped", true, true, true, false},
      {"a file replaced, the data folder swapped", false, true, true, true},
      {"a file removed, the data folder swapped", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::TempDrive drive;
    const fs::path target = (c.wholeDataFolder ? drive.data() : drive.data() / "KYOSOBA") / "K.dat";
    if (c.stands) WriteFile(target, "old");
    Swap s(target.parent_path(), drive.root());
    std::vector<std::string> seen;
    StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
      if (op == Operation::kReplace) {
        seen.push_back("replace " + std::to_string(i));
        if (c.swap) s.Make();
      }
      if (op == Operation::kSync) seen.push_back("sync " + std::to_string(i));
    });
    {
      StagedFiles staged;
      if (c.removal) {
        staged.Remove(target);
      } else {
        TextWriter(staged.Stage(target), TextWriter::Mode::kOutput).Raw("new");
      }
      staged.Commit();
      seen.push_back("returned");
    }
    StagedFiles::SetHookForTesting({});
    // The new file on disk first (none for a removal), then the rename or removal, synced
    // where anything changed, before the commit returns.
    std::vector<std::string> expected;
    if (!c.removal) expected.push_back("sync 0");
    expected.push_back("replace 0");
    if (!c.removal || c.stands) expected.push_back("sync 2");
    expected.push_back("returned");
    EXPECT_EQ(seen, expected);
    const fs::path held = c.swap ? s.aside : target.parent_path();
    std::map<std::string, std::string> after;
    if (!c.removal) after = {{"K.dat", "new"}};
    EXPECT_EQ(FolderBytes(held), after);
    if (c.swap) {
      EXPECT_EQ(FolderBytes(s.copy), s.copied);
    }
  }
}

}  // namespace
}  // namespace meridax
