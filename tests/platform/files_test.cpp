/*
 * Tests the file layer: record files and record maps addressed in fixed-length records counted
 * from one, the writer and readers of quoted comma items, replacing a file through a temporary
 * that is synced before and after its rename, deleting files and checking folders, and the
 * Japanese wording of IoError messages. Readers leave a missing file unmade, while a missing
 * folder fails. A message names the host path and, on the drive, its C: form. Some cases run as an
 * unprivileged user, or in a child process where a system call is made to fail.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "platform/files/io_error.h"
#include "platform/formats/record_file.h"
#include "platform/formats/record_map.h"
#include "platform/formats/text_file.h"
#include "tests/support/child_process.h"
#include "tests/support/system_faults.h"
#include "tests/support/temp_drive.h"
#include "tests/support/unprivileged.h"

namespace meridax {
namespace {

using testing::FileLength;
using testing::FolderBytes;
using testing::ReadFile;
using testing::TempDrive;
using testing::WriteFile;

TEST(RecordCountTest, RoundsToNearestHalvesToEven) {
  struct Case {
    std::uint64_t length;
    std::size_t recordLength;
    std::int64_t count;
  } cases[] = {{0, 10, 0},  {10, 10, 1}, {14, 10, 1}, {15, 10, 2}, {25, 10, 2},
               {26, 10, 3}, {35, 10, 4}, {5, 10, 0},  {6, 10, 1},  {45, 10, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(RecordCountOf(c.length, c.recordLength), c.count)
        << c.length << "/" << c.recordLength;
  }
}

// Opening a file that does not exist makes it empty; reopening keeps its bytes, so 8 bytes in
// records of 4 count 2.
TEST(RecordFileTest, CreatesEmptyNeverTruncatesAndAddressesRecordsFromOne) {
  TempDrive drive;
  const auto path = drive.data() / "R.dat";
  {
    RecordFile f(path, 4);
    EXPECT_EQ(f.Count(), 0);
    f.Write(1, "AAAA");
    f.Write(2, "BBBB");
    f.Write(1, "aaaa");  // overwrite in place
    f.Close();
  }
  EXPECT_EQ(ReadFile(path), "aaaaBBBB");
  RecordFile again(path, 4);
  EXPECT_EQ(again.Count(), 2);
  EXPECT_EQ(again.Read(2), "BBBB");
  // Writing record 4 while only 2 exist extends the file, so record 3 reads as four NULs; reading
  // record 5, past the end, gives four blanks rather than failing.
  again.Write(4, "DDDD");  // a gap reads back as NUL bytes
  EXPECT_EQ(again.Read(3), std::string(4, '\0'));
  EXPECT_EQ(again.Read(5), "    ");  // past the end: blanks
  again.Close();
  EXPECT_EQ(ReadFile(path), "aaaaBBBB" + std::string(4, '\0') + "DDDD");
}

TEST(RecordFileTest, ReadsSeeWritesAndPartialLastRecordIsPadded) {
  TempDrive drive;
  const auto path = drive.data() / "P.dat";
  // 7 bytes in records of 4 make 1.75, which rounds to 2; the partial second record reads padded
  // with a blank as "567 ".
  WriteFile(path, "1234567");  // 1.75 records of 4: counts 2
  RecordFile f(path, 4);
  EXPECT_EQ(f.Count(), 2);
  EXPECT_EQ(f.Read(2), "567 ");
  f.Write(1, "wxyz");
  EXPECT_EQ(f.Read(1), "wxyz");
  // A record longer than the record length throws instead of being cut.
  EXPECT_THROW(f.Write(1, "toolong"), std::invalid_argument);
}

TEST(RecordFileTest, LargeOffsetsUse64Bits) {
  TempDrive drive;
  const auto path = drive.data() / "Big.dat";
  RecordFile f(path, 4161);
  // Record n starts at (n - 1) × 4161 and ends at 1,100,000 × 4161 = 4,577,100,000 bytes, past
  // 2^32 = 4,294,967,296, so the offset would wrap in 32 bits.
  const std::int64_t n = 1'100'000;  // beyond 4 GiB
  f.Write(n, std::string(4161, 'K'));
  f.Flush();
  EXPECT_EQ(FileLength(path), static_cast<std::uint64_t>(n) * 4161);
  EXPECT_EQ(f.Read(n), std::string(4161, 'K'));
}

TEST(RecordMapTest, CountsLikeRecordFileAndPadsThePartialLastRecord) {
  TempDrive drive;
  const auto path = drive.data() / "M.dat";
  // 11 bytes in records of 4 make 2.75, which rounds to 3; the third record reads padded.
  WriteFile(path, "AAAABBBBCCC");  // 2.75 records: 3, the last padded
  RecordMap map(path, 4);
  ASSERT_EQ(map.Count(), 3);
  EXPECT_FALSE(map.Missing());
  EXPECT_EQ(map.Record(1), "AAAA");
  EXPECT_EQ(map.Record(3), "CCC ");
  // A record past Count throws out_of_range, unlike RecordFile::Read, which gives blanks.
  EXPECT_THROW(map.Record(4), std::out_of_range);

  // 6 bytes make 1.5 records, which halves to even: 2, so record 2 is "BB" padded with two blanks.
  WriteFile(path, "AAAABB");  // 1.5 records: halves to even, 2
  EXPECT_EQ(RecordMap(path, 4).Record(2), "BB  ");
}

// A reader only reads: a file that does not stand reads as empty and is not made (a step that
// must leave it behind makes it with its outputs), and the folder is left as it was; a missing
// folder fails.
TEST(ReadersTest, AMissingFileReadsEmptyAndMakesNothing) {
  struct Reader {
    const char* name;
    std::function<void(const std::filesystem::path&)> read;
  };
  const Reader readers[] = {
      {"RecordMap",
       [](const std::filesystem::path& path) {
         const RecordMap map(path, 4);
         EXPECT_EQ(map.Count(), 0);
         EXPECT_EQ(map.Length(), 0u);
         EXPECT_TRUE(map.Missing());
       }},
      {"ItemReader",
       [](const std::filesystem::path& path) { EXPECT_TRUE(ItemReader(path).AtEnd()); }},
      {"LineReader",
       [](const std::filesystem::path& path) {
         LineReader lines(path);
         std::string line;
         EXPECT_FALSE(lines.Next(line));
       }},
  };
  for (const Reader& r : readers) {
    TempDrive drive;
    const auto before = FolderBytes(drive.root());
    // The folder OPTION1N exists but the file does not: each reader must see empty input.
    r.read(drive.data() / "OPTION1N" / "MISSING.dat");
    // Comparing the bytes under the whole root shows that nothing was made or changed anywhere on
    // the drive.
    EXPECT_EQ(FolderBytes(drive.root()), before) << r.name;
    EXPECT_FALSE(std::filesystem::exists(drive.data() / "OPTION1N" / "MISSING.dat")) << r.name;
    // A missing folder throws IoError and is not made either.
    EXPECT_THROW(r.read(drive.data() / "NOFOLDER" / "x.dat"), IoError) << r.name;
    EXPECT_FALSE(std::filesystem::exists(drive.data() / "NOFOLDER")) << r.name;
    // A folder where the file should be is not read as records.
    std::filesystem::create_directory(drive.data() / "OPTION1N" / "DIR.dat");
    // Of these readers, only RecordMap is tried on a folder in the file's place.
    if (std::string_view(r.name) == "RecordMap") {
      EXPECT_THROW(RecordMap(drive.data() / "OPTION1N" / "DIR.dat", 4), IoError);
    }
  }
}

TEST(RecordFileTest, MissingFolderFails) {
  TempDrive drive;
  EXPECT_THROW(RecordFile(drive.data() / "NOFOLDER" / "x.dat", 4), IoError);
}

// Str quotes its item, Num writes it bare, items are joined by commas, and EndLine writes CR LF;
// kOutput empties the file first and kAppend adds at its end.
TEST(TextWriterTest, WritesTheItemFormatExactly) {
  TempDrive drive;
  const auto path = drive.data() / "T.dat";
  {
    TextWriter w(path, TextWriter::Mode::kOutput);
    w.Str("2019104567").EndLine();
    w.Str("2019104567").Str("1000").EndLine();
    w.Num(12).Num(-3).Str("").EndLine();
  }
  EXPECT_EQ(ReadFile(path), "\"2019104567\"\r\n\"2019104567\",\"1000\"\r\n12,-3,\"\"\r\n");
  {
    TextWriter w(path, TextWriter::Mode::kAppend);
    w.Raw("HS\r\n");
  }
  EXPECT_EQ(ReadFile(path).substr(ReadFile(path).size() - 4), "HS\r\n");
  {
    TextWriter w(path, TextWriter::Mode::kOutput);  // empties
  }
  EXPECT_EQ(ReadFile(path), "");
}

TEST(ItemReaderTest, ReadsItemsBackInOrder) {
  TempDrive drive;
  const auto path = drive.data() / "I.dat";
  // Items split at commas and line ends; quotes are taken off a quoted item and spaces around a
  // bare one, an empty line gives one empty item, and a last line without CR LF is still read.
  WriteFile(path, "\"a b\",\"\",12,  7 \r\n\"x,y\"\r\n\r\n\"last\"");
  ItemReader r(path);
  std::vector<std::string> items;
  while (!r.AtEnd()) items.push_back(r.Next());
  EXPECT_EQ(items, (std::vector<std::string>{"a b", "", "12", "7", "x,y", "", "last"}));
}

TEST(ItemReaderTest, AQuotedItemThatGoesOnPastItsClosingQuoteIsNotCutShort) {
  TempDrive drive;
  const auto path = drive.data() / "I.dat";
  // A quoted item that goes on before its comma or line end is kept whole, quotes and all ("x"y);
  // spaces after a closing quote are dropped ("ok"); a quote never closed before the file's end is
  // kept with its opening quote.
  WriteFile(path, "\"AB\"CD12345\"\r\n\"ok\"  ,\"x\"y\r\n\"cut");
  ItemReader r(path);
  std::vector<std::string> items;
  while (!r.AtEnd()) items.push_back(r.Next());
  EXPECT_EQ(items, (std::vector<std::string>{"\"AB\"CD12345\"", "ok", "\"x\"y", "\"cut"}));
}

// What ended each item tells a line of too many or too few items, and a last line cut
// before its line end, from a whole file.
TEST(ItemReaderTest, TellsWhatEndedEachItem) {
  TempDrive drive;
  const auto path = drive.data() / "I.dat";
  using End = ItemReader::End;
  // A bare LF and a bare CR each end a line like CR LF; doubled quotes inside an item that goes on
  // are not undone; the cut last item ends with kFile.
  WriteFile(path, "1,\"a,b\"\r\n2\n\"x\"  \r\"c\"\"d\",\"cu");
  ItemReader r(path);
  std::vector<std::pair<std::string, End>> items;
  while (!r.AtEnd()) {
    std::string item = r.Next();
    items.emplace_back(item, r.LastEnd());
  }
  EXPECT_EQ(items, (std::vector<std::pair<std::string, End>>{{"1", End::kComma},
                                                             {"a,b", End::kLine},
                                                             {"2", End::kLine},
                                                             {"x", End::kLine},
                                                             {"\"c\"\"d\"", End::kComma},
                                                             {"\"cu", End::kFile}}));
}

TEST(ItemReaderTest, MissingFileIsEmptyMissingFolderFails) {
  TempDrive drive;
  ItemReader r(drive.data() / "none.dat");
  EXPECT_TRUE(r.AtEnd());
  // FileExists shows that reading made no file.
  EXPECT_FALSE(FileExists(drive.data() / "none.dat"));  // reading creates nothing
  EXPECT_THROW(ItemReader(drive.data() / "NOFOLDER" / "x.dat"), IoError);
}

TEST(LineReaderTest, LinesEndAtCrLfWhichIsNotKept) {
  TempDrive drive;
  const auto path = drive.data() / "L.dat";
  // CR LF ends each line and is not kept; an empty line reads as "", and the last line without a
  // line end still reads.
  WriteFile(path, "one\r\ntwo\r\n\r\nlast");
  LineReader r(path);
  std::vector<std::string> lines;
  std::string line;
  while (r.Next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
}

// The target keeps its old bytes until Commit; a replacement destroyed without Commit leaves it as
// it was.
TEST(FileReplacementTest, KeepsTheOldFileUntilCommit) {
  TempDrive drive;
  const auto target = drive.data() / "W.dat";
  WriteFile(target, "old");
  {
    FileReplacement rep(target);
    TextWriter w(rep.temp(), TextWriter::Mode::kOutput);
    w.Raw("new");
    w.Close();
    EXPECT_EQ(ReadFile(target), "old");
    // no commit: abandoned
  }
  EXPECT_EQ(ReadFile(target), "old");
  {
    FileReplacement rep(target);
    RecordFile f(rep.temp(), 3);
    f.Write(1, "NEW");
    f.Close();
    rep.Commit();
  }
  EXPECT_EQ(ReadFile(target), "NEW");
  {
    // Committing with nothing written to the temporary replaces the target with an empty file.
    FileReplacement rep(target);  // nothing written: an empty file replaces it
    rep.Commit();
  }
  EXPECT_EQ(ReadFile(target), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.data()),
                          std::filesystem::directory_iterator()),
            13);  // twelve sub-folders and W.dat: no temporary file left behind
}

// A replace puts a new file under the name: another name of the old file keeps the old bytes.
// The new bytes reach the disk before the rename, and the rename before Commit() returns: a sync
// that fails, of the file or of its folder, fails the commit.
TEST(FileReplacementTest, ReplacesWholeAndSyncsTheFileThenTheRename) {
  TempDrive drive;
  const auto target = drive.data() / "W.dat";
  const auto second = drive.data() / "W2.dat";
  WriteFile(target, "old");
  // The hard link keeps "old" after the commit: a new file is renamed over the name, and the old
  // file is not rewritten.
  std::filesystem::create_hard_link(target, second);
  {
    FileReplacement rep(target);
    TextWriter(rep.temp(), TextWriter::Mode::kOutput).Raw("new");
    rep.Commit();
  }
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(ReadFile(second), "old");

  struct Case {
    const char* what;
    bool folderOnly;  // only the folder's sync fails, else every sync
    std::string said;
    std::string after;
  };
  // When every fsync fails, the file's sync fails before the rename, so the target stays "new";
  // when only the folder's sync fails, the rename has already happened, so the target holds
  // "newer" yet Commit still throws.
  const std::vector<Case> cases = {
      {"the file's sync fails", false, "書き込めません " + target.string(), "new"},
      {"the folder's sync fails", true, "置き換えられません " + target.string(), "newer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto statusFile = drive.root() / "status";
    // The fault is set inside a child process, so the outcome is passed back through statusFile
    // rather than through memory.
    testing::ChildProcess child([&](testing::ChildProcess&) {
      // The folder is held by the lowest descriptor free when the replacement starts.
      const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ::close(lowest);
      FileReplacement rep(target);
      if (c.folderOnly) {
        // Only an fsync whose first argument is that descriptor fails, which leaves the file's own
        // sync working.
        testing::FailSystemCall(SYS_fsync, 0, static_cast<std::uint32_t>(lowest), EIO);
      } else {
        testing::FailSystemCall(SYS_fsync, EIO);
      }
      TextWriter(rep.temp(), TextWriter::Mode::kOutput).Raw("newer");
      try {
        rep.Commit();
        WriteFile(statusFile, "committed");
      } catch (const IoError& e) {
        WriteFile(statusFile, e.what());
      }
    });
    ASSERT_EQ(child.Wait(), 0);
    const std::string said = ReadFile(statusFile);
    // The message starts with the verb and the target path, and it also says that a disk read or
    // write failed.
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    EXPECT_NE(said.find("ディスクの読み書きに失敗しました"), std::string::npos) << said;
    EXPECT_EQ(ReadFile(target), c.after);
    std::filesystem::remove(statusFile);
    // The next case expects "new" to be left when its commit fails, so the target is reset after
    // each case.
    WriteFile(target, "new");
  }
}

// DeleteFile returns true when it removed a file and false when the file was already gone; a
// missing folder throws instead, and so does RequireFolder on one.
TEST(DeleteFileTest, MissingFileIsNoErrorMissingFolderIs) {
  TempDrive drive;
  WriteFile(drive.data() / "D.dat", "x");
  EXPECT_TRUE(DeleteFile(drive.data() / "D.dat"));
  EXPECT_FALSE(DeleteFile(drive.data() / "D.dat"));
  EXPECT_THROW(DeleteFile(drive.data() / "NOFOLDER" / "D.dat"), IoError);
  EXPECT_TRUE(FolderExists(drive.data() / "OPTION1N"));
  EXPECT_THROW(RequireFolder(drive.data() / "NOFOLDER"), IoError);
}

TEST(FolderOfTest, ABareNameStandsInTheWorkingFolder) {
  EXPECT_EQ(FolderOf("/drive/MERIDAXPROJECT/RA.dat"),
            std::filesystem::path("/drive/MERIDAXPROJECT"));
  // A bare name's folder is "."; deleting a missing bare name returns false rather than throwing,
  // because "." exists.
  EXPECT_EQ(FolderOf("RA.dat"), std::filesystem::path("."));
  EXPECT_FALSE(DeleteFile("meridax-no-such-file.dat"));  // the working folder exists
}

// What a failure says: `run` as it failed, or that it did not.
std::string FailureOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const IoError& e) {
    return e.what();
  }
  return "<no failure>";
}

// The drive's folders reachable by the unprivileged user, as a user's own drive is to them.
void OpenToEveryone(const TempDrive& drive) {
  // The root gets 0755: group and others can read and enter it, which the cases run by the
  // unprivileged user need in order to reach the data folder.
  std::filesystem::permissions(
      drive.root(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
}

// A folder that cannot be looked into is reported so, with why, not as missing.
TEST(RequireFolderTest, TellsAMissingFolderFromOneItCannotLookInto) {
  TempDrive drive;
  OpenToEveryone(drive);
  const std::string longName(300, 'X');
  // Each message gives the cause's verb, the host path, then the C: form in parentheses with a
  // trailing backslash for a folder, and, after a colon, why; a plain missing folder has no cause
  // after it.
  const struct {
    const char* name;
    std::function<std::filesystem::path()> folder;  // set up, the folder to require
    std::string says;
    // Cases that rest on permission bits run unprivileged, since those bits do not stop a
    // privileged user.
    bool unprivileged = false;
  } cases[] = {
      {"missing", [&] { return drive.data() / "NOSUCH"; },
       "フォルダがありません " + (drive.data() / "NOSUCH").string() +
           " (C:\\MERIDAXPROJECT\\NOSUCH\\)"},
      {"a file in its place",
       [&] {
         WriteFile(drive.data() / "PLAIN", "x");
         return drive.data() / "PLAIN";
       },
       "フォルダがありません " + (drive.data() / "PLAIN").string() +
           " (C:\\MERIDAXPROJECT\\PLAIN\\): フォルダの場所にファイルがあります"},
      {"a loop of links",
       [&] {
         // A link named LOOP that points at "LOOP" resolves to itself, which gives a loop of
         // links.
         std::filesystem::create_directory_symlink("LOOP", drive.data() / "LOOP");
         return drive.data() / "LOOP";
       },
       "フォルダを読めません " + (drive.data() / "LOOP").string() +
           " (C:\\MERIDAXPROJECT\\LOOP\\): シンボリックリンクが循環しています"},
      {"a name too long", [&] { return drive.data() / longName; },
       "フォルダを読めません " + (drive.data() / longName).string() + " (C:\\MERIDAXPROJECT\\" +
           longName + "\\): 名前が長すぎます"},
      {"no permission on it",
       [&] {
         ::chmod(drive.data().c_str(), 0);
         return drive.data();
       },
       "フォルダを読めません " + drive.data().string() +
           " (C:\\MERIDAXPROJECT\\): 権限がありません",
       true},
      {"no permission on the folder it stands in",
       [&] {
         ::chmod(drive.data().c_str(), 0);
         // With the data folder at mode 0, KYOSOBA inside it cannot be looked up, and it is
         // reported as unreadable, not as missing.
         return drive.data() / "KYOSOBA";
       },
       "フォルダを読めません " + (drive.data() / "KYOSOBA").string() +
           " (C:\\MERIDAXPROJECT\\KYOSOBA\\): 権限がありません",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = c.folder();
    const auto require = [&] { return FailureOf([&] { RequireFolder(folder); }); };
    // The data folder is set back to 0755 after every case, so the next case's set-up can write in
    // it.
    EXPECT_EQ(c.unprivileged ? testing::RunUnprivileged(require) : require(), c.says);
    ::chmod(drive.data().c_str(), 0755);
  }
}

// A failed file operation says why in Japanese, after the path as the host and as the system
// names it.
TEST(IoErrorTest, SaysTheCommonCausesInJapanese) {
  TempDrive drive;
  OpenToEveryone(drive);
  const auto data = drive.data();
  // Writes to /dev/full fail as if the disk were full, which gives that cause without filling a
  // disk.
  std::filesystem::create_symlink("/dev/full", data / "FULL.dat");
  WriteFile(data / "LOCKED.dat", "x");
  ::chmod((data / "LOCKED.dat").c_str(), 0444);
  const std::string longName = std::string(300, 'X') + ".dat";
  const struct {
    const char* name;
    std::function<void()> run;
    std::string says;
    bool unprivileged = false;
  } cases[] = {
      {"no such folder", [&] { ItemReader(data / "NOFOLDER" / "x.dat"); },
       "開けません " + (data / "NOFOLDER" / "x.dat").string() +
           " (C:\\MERIDAXPROJECT\\NOFOLDER\\x.dat): ファイルまたはフォルダがありません"},
      {"a folder in the file's place",
       [&] { TextWriter(data / "OPTION1N", TextWriter::Mode::kOutput); },
       "開けません " + (data / "OPTION1N").string() +
           " (C:\\MERIDAXPROJECT\\OPTION1N\\): ファイルの場所にフォルダがあります"},
      {"a full disk",
       [&] {
         TextWriter full(data / "FULL.dat", TextWriter::Mode::kOutput);
         full.Raw("x");
         // The full disk is reported as a write failure ("書き込めません"), not as an open failure.
         full.Close();
       },
       "書き込めません " + (data / "FULL.dat").string() +
           " (C:\\MERIDAXPROJECT\\FULL.dat): ディスクがいっぱいです"},
      {"a name too long", [&] { RecordFile(data / longName, 4); },
       "開けません " + (data / longName).string() + " (C:\\MERIDAXPROJECT\\" + longName +
           "): 名前が長すぎます"},
      {"no permission", [&] { RecordFile(data / "LOCKED.dat", 4); },
       "開けません " + (data / "LOCKED.dat").string() +
           " (C:\\MERIDAXPROJECT\\LOCKED.dat): 権限がありません",
       true},
      {"off the drive, without the system's name",
       [&] { TextWriter("/proc/no-such-folder/x.dat", TextWriter::Mode::kOutput); },
       "開けません /proc/no-such-folder/x.dat: ファイルまたはフォルダがありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fail = [&] { return FailureOf(c.run); };
    EXPECT_EQ(c.unprivileged ? testing::RunUnprivileged(fail) : fail(), c.says);
  }
  // Causes no test here can bring about; any other by its number and symbol.
  EXPECT_EQ(ErrorCause(EROFS), "読み取り専用のファイルシステムです");
  // EXDEV, 18 on Linux, has no Japanese wording, so it is given by its number and symbol.
  EXPECT_EQ(ErrorCause(EXDEV), "システムのエラー 18 EXDEV");
}

}  // namespace
}  // namespace meridax
