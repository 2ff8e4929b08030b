/*
 * Tests FolderJVLink, which serves the data files of a service folder on a temporary drive whose
 * root stands for C:. Service lays out the cached JVDATA folder and its pending sub-folder. A
 * background download moves pending files into the cache, pausing perFileDelay before each one,
 * and JVStatus reports how many have moved. Each test calls JVInit, then JVOpen, then JVRead until
 * 0, then JVClose, using JVFiledelete after a -403 result. The tests check the counts, record
 * splitting, settings parsing, the notices given on failure, and the hold that lets only one
 * connection at a time use a service folder.
 */
#include "platform/jvlink/folder_jvlink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "platform/files/file_ops.h"
#include "tests/support/temp_drive.h"
#include "tests/support/unprivileged.h"

namespace meridax::jvlink {
namespace {

using namespace std::chrono_literals;
using testing::ReadFile;
using testing::WriteFile;

// A service folder at the default place, C:\JVDATA\, with its pending sub-folder.
struct Service {
  testing::TempDrive drive{false};
  // The component shows this folder as C:\JVDATA\, which the dialog test and the notices confirm.
  std::filesystem::path cache = drive.root() / "JVDATA";
  std::filesystem::path pending = cache / "pending";

  // Both folders exist from the start, so a test that needs no service folder uses a bare
  // TempDrive instead.
  Service() { std::filesystem::create_directories(pending); }
  void Cached(const std::string& name, std::string_view bytes) { WriteFile(cache / name, bytes); }
  void Pending(const std::string& name, std::string_view bytes) {
    WriteFile(pending / name, bytes);
  }
};

FolderJVLinkOptions NoDelay() {
  // A zero pause lets the background download move every pending file at once; tests then wait for
  // it with WaitForStatus.
  FolderJVLinkOptions options;
  options.perFileDelay = 0ms;
  return options;
}

// Also keeps what the component says of its failures.
FolderJVLinkOptions Noticed(std::vector<std::string>& notices) {
  FolderJVLinkOptions options = NoDelay();
  // The lambda captures notices by reference, so the vector must outlive every FolderJVLink built
  // from these options.
  options.notice = [&notices](std::string_view text) { notices.emplace_back(text); };
  return options;
}

struct Opened {
  // rc is JVOpen's result, and the two counts are its out-parameters.
  std::int32_t rc, readCount, downloadCount;
};

Opened Open(FolderJVLink& jv) {
  Opened o{};
  std::string timestamp;
  // The tests look only at rc and the two counts; the timestamp written back is discarded.
  o.rc = jv.JVOpen("TOKURACEDIFNBLDNSLOPYSCHHOSN", "20240101000000", 3, o.readCount,
                   o.downloadCount, timestamp);
  return o;
}

// Every result until 0 or a failure: records as their bytes, other results as
// "<rc name>".
std::vector<std::string> ReadAll(FolderJVLink& jv) {
  std::vector<std::string> seen;
  // JVRead is told a capacity of 120000 bytes, and the check below requires it to leave buffer
  // exactly one record long.
  std::string buffer(120000, '\0');
  std::int32_t size = 120000;
  std::string name;
  // The guard ends a component that keeps returning -1 after 1000 calls instead of hanging the
  // test.
  for (int guard = 0; guard < 1000; ++guard) {
    const std::int32_t rc = jv.JVRead(buffer, size, name);
    if (rc > 0) {
      EXPECT_EQ(buffer.size(), static_cast<std::size_t>(rc));
      seen.push_back(buffer);
      continue;
    }
    // A non-record result is kept with the name JVRead gave, for example "<-1 A.dat>" at the end
    // of A.dat, or "<0 >" at the end of everything, where the name comes back empty.
    seen.push_back("<" + std::to_string(rc) + " " + name + ">");
    // Only kEndOfFile goes on to the next file; 0 or any failure, such as -403, ends the list with
    // that entry.
    if (rc != kEndOfFile) break;
  }
  return seen;
}

void WaitForStatus(FolderJVLink& jv, std::int32_t expected) {
  // Polls for about a second (500 × 2 ms), then checks once more so that a timeout fails showing
  // the status actually seen.
  for (int i = 0; i < 500 && jv.JVStatus() != expected; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(jv.JVStatus(), expected);
}

// Files from both folders are served in name order: A from pending, then B, C and D from the
// cache. readCount 4 counts every .dat file, and downloadCount 2 counts pending A and C. The
// .damaged marker is counted in neither.
TEST(FolderJVLinkTest, ServesEveryDataFileInNameOrderRecordByRecord) {
  Service s;
  s.Cached("B.dat", "RA1\r\nSE2\r\n");
  s.Pending("A.dat", "HS3\r\n");
  s.Pending("C.dat", "");
  s.Cached("D.dat", "UM4\r\nBN5 no line end");
  s.Cached("note.damaged", "");  // a marker is not a data file
  FolderJVLink jv(NoDelay());
  ASSERT_EQ(jv.JVInit("UNKNOWN"), kOk);
  const Opened o = Open(jv);
  EXPECT_EQ(o.rc, kOk);
  EXPECT_EQ(o.readCount, 4);
  EXPECT_EQ(o.downloadCount, 2);
  // Status 2 means both pending files have moved, so A.dat is now in the cache and gone from
  // pending.
  WaitForStatus(jv, 2);
  EXPECT_EQ(ReadFile(s.cache / "A.dat"), "HS3\r\n");
  EXPECT_FALSE(FileExists(s.pending / "A.dat"));

  // Empty C.dat yields only its end-of-file result; D.dat's last record has no line end and is
  // served as it stands.
  EXPECT_EQ(ReadAll(jv), (std::vector<std::string>{"HS3\r\n", "<-1 A.dat>", "RA1\r\n", "SE2\r\n",
                                                   "<-1 B.dat>", "<-1 C.dat>", "UM4\r\n",
                                                   "BN5 no line end", "<-1 D.dat>", "<0 >"}));
  std::string buffer, name;
  std::int32_t size = 120000;
  // Once 0 has been returned, every further read returns 0 again.
  EXPECT_EQ(jv.JVRead(buffer, size, name), 0);  // and stays at the end
  EXPECT_EQ(jv.JVClose(), kOk);

  // A new download serves everything again.
  ASSERT_EQ(Open(jv).readCount, 4);
  // Ten is the same number of entries as the first full reading.
  EXPECT_EQ(ReadAll(jv).size(), 10u);
}

// With a 60 s pause the background has moved nothing (status 0), yet reading reaches both pending
// files: the reader moves each one itself, so the status reaches 2.
TEST(FolderJVLinkTest, ReadingTakesAPendingFileAtOnce) {
  Service s;
  s.Pending("A.dat", "RA1\r\n");
  s.Pending("B.dat", "RA2\r\n");
  FolderJVLinkOptions options;
  options.perFileDelay = 60s;
  FolderJVLink jv(options);
  jv.JVInit("UNKNOWN");
  Open(jv);
  EXPECT_EQ(jv.JVStatus(), 0);
  EXPECT_EQ(ReadAll(jv),
            (std::vector<std::string>{"RA1\r\n", "<-1 A.dat>", "RA2\r\n", "<-1 B.dat>", "<0 >"}));
  EXPECT_EQ(jv.JVStatus(), 2);
  const auto start = std::chrono::steady_clock::now();
  // A blocking close would take most of the 60 s pause, so the 5 s bound shows that it returns
  // without waiting.
  jv.JVClose();  // does not wait for the background download's pause
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(FolderJVLinkTest, RecordsAcrossTheReadChunksStayWhole) {
  Service s;
  // The first record's CR is the last byte of the first 1 MiB read, its LF the next.
  std::string first(1 << 20, 'x');
  first.replace(0, 2, "KS");
  first.back() = '\r';
  first += '\n';
  // Each following record is 2 + 3858 + 2 = 3862 bytes, repeated 400 times.
  const std::string second = "CH" + std::string(3858, 'y') + "\r\n";
  std::string bytes = first;
  for (int i = 0; i < 400; ++i) bytes += second;
  s.Cached("A.dat", bytes);
  FolderJVLink jv(NoDelay());
  jv.JVInit("UNKNOWN");
  Open(jv);
  std::string buffer;
  // A 2 MiB capacity holds any single record here, so only the record boundaries are under test.
  std::int32_t size = 2 << 20;
  std::string name;
  // The whole first record comes back, including the LF that lies beyond the first 1 MiB chunk.
  ASSERT_EQ(jv.JVRead(buffer, size, name), static_cast<std::int32_t>(first.size()));
  EXPECT_EQ(buffer, first);
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(jv.JVRead(buffer, size, name), 3862) << i;
    ASSERT_EQ(buffer, second) << i;
  }
  EXPECT_EQ(jv.JVRead(buffer, size, name), kEndOfFile);
}

// B.dat in the cache is marked damaged, and a good copy waits in pending.
TEST(FolderJVLinkTest, DamagedFileIsReplacedByItsGoodCopyAndNothingIsServedTwice) {
  Service s;
  s.Cached("A.dat", "RA1\r\n");
  s.Cached("B.dat", "RA2-bad\r\n");
  s.Cached("B.dat.damaged", "");
  s.Pending("B.dat", "RA2\r\nRA3\r\n");
  s.Cached("C.dat", "RA4\r\n");
  FolderJVLink jv(NoDelay());
  jv.JVInit("UNKNOWN");
  const Opened first = Open(jv);
  // B counts once although it is in both folders, and its pending copy is not counted for download
  // while the damaged copy stands. Reading stops at -403 on B.
  EXPECT_EQ(first.readCount, 3);
  EXPECT_EQ(first.downloadCount, 0);
  EXPECT_EQ(ReadAll(jv), (std::vector<std::string>{"RA1\r\n", "<-1 A.dat>", "<-403 B.dat>"}));

  // JVFiledelete removes both the damaged file and its marker.
  EXPECT_EQ(jv.JVFiledelete("B.dat"), kOk);
  EXPECT_FALSE(FileExists(s.cache / "B.dat"));
  EXPECT_FALSE(FileExists(s.cache / "B.dat.damaged"));
  jv.JVClose();
  const Opened again = Open(jv);
  EXPECT_EQ(again.rc, kOk);
  // The re-open counts only B and C, since A has already been served. B's good copy is now
  // pending, hence one download, and reading resumes with it.
  EXPECT_EQ(again.readCount, 2);
  EXPECT_EQ(again.downloadCount, 1);
  EXPECT_EQ(ReadAll(jv), (std::vector<std::string>{"RA2\r\n", "RA3\r\n", "<-1 B.dat>", "RA4\r\n",
                                                   "<-1 C.dat>", "<0 >"}));
}

TEST(FolderJVLinkTest, ADamagedFileThatStaysEndsTheReading) {
  Service s;
  s.Cached("A.dat", "RA1\r\n");
  s.Cached("A.dat.damaged", "");
  FolderJVLink jv(NoDelay());
  jv.JVInit("UNKNOWN");
  Open(jv);
  // Without a good copy, the first read reports the damage as -403, and a second reading then
  // reports -404 instead of the same -403 again.
  EXPECT_EQ(ReadAll(jv), std::vector<std::string>{"<-403 A.dat>"});
  // Without JVFiledelete the same file cannot be served: a failure, not a loop.
  EXPECT_EQ(ReadAll(jv), std::vector<std::string>{"<-404 A.dat>"});
  // Deleted without a good copy: reading goes on past it.
  EXPECT_EQ(jv.JVFiledelete("A.dat"), kOk);
  jv.JVClose();
  // After the delete nothing is left to serve, so readCount is 0 and the reading ends at once with
  // 0.
  EXPECT_EQ(Open(jv).readCount, 0);
  EXPECT_EQ(ReadAll(jv), std::vector<std::string>{"<0 >"});
}

TEST(FolderJVLinkTest, ADamagedFileThatCannotBeDeletedIsNotServedAgainFromTheStart) {
  Service s;
  s.Cached("A.dat", "RA1\r\n");
  s.Cached("B.dat", "RA2-bad\r\n");
  s.Cached("B.dat.damaged", "");
  FolderJVLink jv(NoDelay());
  jv.JVInit("UNKNOWN");
  Open(jv);
  EXPECT_EQ(ReadAll(jv), (std::vector<std::string>{"RA1\r\n", "<-1 A.dat>", "<-403 B.dat>"}));
  // A folder in the damaged file's place cannot be removed.
  std::filesystem::remove(s.cache / "B.dat");
  // A directory at B.dat's path makes the delete fail with kDeleteFailed.
  std::filesystem::create_directory(s.cache / "B.dat");
  EXPECT_EQ(jv.JVFiledelete("B.dat"), kDeleteFailed);
  jv.JVClose();
  // The re-open still goes on after A, which the reader has already had.
  EXPECT_EQ(Open(jv).readCount, 0);
  EXPECT_EQ(ReadAll(jv), std::vector<std::string>{"<0 >"});
}

TEST(FolderJVLinkTest, CallsThatCannotBeMadeFail) {
  Service s;
  s.Cached("A.dat", "RA1\r\n");
  FolderJVLink jv(NoDelay());
  std::string buffer, name;
  std::int32_t size = 120000;
  // Opening before a successful JVInit fails, and a rejected software id leaves the object
  // uninitialised.
  EXPECT_EQ(Open(jv).rc, kNotInitialized);
  EXPECT_EQ(jv.JVInit(""), kBadSoftwareId);
  EXPECT_EQ(Open(jv).rc, kNotInitialized);
  // Read, status and cancel all need an open connection; a second open while one is open gets
  // kAlreadyOpen.
  EXPECT_EQ(jv.JVRead(buffer, size, name), kNotOpen);
  EXPECT_EQ(jv.JVStatus(), kNotOpen);
  EXPECT_EQ(jv.JVCancel(), kNotOpen);
  ASSERT_EQ(jv.JVInit("UNKNOWN"), kOk);
  ASSERT_EQ(Open(jv).rc, kOk);
  EXPECT_EQ(Open(jv).rc, kAlreadyOpen);

  // Four bytes cannot hold the 5-byte record "RA1\r\n", so the read fails and keeps the record for
  // the next call.
  std::int32_t small = 4;
  EXPECT_EQ(jv.JVRead(buffer, small, name), kBufferTooSmall);
  EXPECT_EQ(jv.JVRead(buffer, size, name), 5);  // the record was kept for a larger buffer
  EXPECT_EQ(buffer, "RA1\r\n");

  // Names that climb out with "..", or that are empty, are refused before any lookup; a
  // well-formed name that is absent gives kNoSuchFile.
  EXPECT_EQ(jv.JVFiledelete("../JVDATA/A.dat"), kBadFileName);
  EXPECT_EQ(jv.JVFiledelete(""), kBadFileName);
  EXPECT_EQ(jv.JVFiledelete("Z.dat"), kNoSuchFile);

  EXPECT_EQ(jv.JVCancel(), kOk);
  // After JVCancel, reads return kCancelled instead of records.
  EXPECT_EQ(jv.JVRead(buffer, size, name), kCancelled);
  jv.JVClose();

  // With JVDATA gone, the next open finds no service folder.
  std::filesystem::remove_all(s.cache);
  EXPECT_EQ(Open(jv).rc, kNoServiceFolder);
}

// Bytes this process has read from files so far.
std::uint64_t BytesRead() {
  // Reads the Linux per-process I/O counters; rchar is the byte count the process has passed
  // through read calls, from all threads. It returns 0 if the key is absent.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

TEST(FolderJVLinkTest, ARecordLongerThanTheBufferIsAnsweredWithoutReadingItToItsEnd) {
  Service s;
  const auto huge = s.cache / "A.dat";
  WriteFile(huge, "RA");
  // A.dat becomes "RA" followed by zero bytes up to 1 GiB, with no line end anywhere.
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);  // a gigabyte, no line end
  s.Cached("B.dat", "BN5 no line end");
  FolderJVLink jv(NoDelay());
  ASSERT_EQ(jv.JVInit("UNKNOWN"), kOk);
  ASSERT_EQ(Open(jv).rc, kOk);
  std::string buffer(120000, '\0');
  std::int32_t size = 120000;
  std::string name;
  const std::uint64_t before = BytesRead();
  EXPECT_EQ(jv.JVRead(buffer, size, name), kBufferTooSmall);
  EXPECT_EQ(name, "A.dat");
  // Reading less than 4 MiB of the gigabyte shows that the component gives up once the record has
  // outgrown the 120000-byte buffer.
  EXPECT_LT(BytesRead() - before, std::uint64_t{4} << 20);
  jv.JVClose();

  // The last record of a file ends without a line end: it fits a buffer of its length.
  std::filesystem::remove(huge);
  ASSERT_EQ(Open(jv).rc, kOk);
  // B.dat's only record is 15 bytes with no line end: 14 is too small and 15 fits exactly.
  std::int32_t exact = 15;
  std::int32_t less = 14;
  EXPECT_EQ(jv.JVRead(buffer, less, name), kBufferTooSmall);
  EXPECT_EQ(jv.JVRead(buffer, exact, name), 15);
  EXPECT_EQ(buffer, "BN5 no line end");
}

TEST(FolderJVLinkTest, CancelStopsTheDownloadAndAFailedMoveIsReported) {
  Service s;
  s.Pending("A.dat", "RA1\r\n");
  s.Pending("B.dat", "RA2\r\n");
  FolderJVLinkOptions options;
  options.perFileDelay = 60s;
  FolderJVLink cancelled(options);
  cancelled.JVInit("UNKNOWN");
  Open(cancelled);
  // With the 60 s pause still running, the status stays 0 and A.dat is still in pending after the
  // cancel.
  EXPECT_EQ(cancelled.JVCancel(), kOk);  // does not wait for the pause either
  EXPECT_EQ(cancelled.JVStatus(), 0);
  EXPECT_TRUE(FileExists(s.pending / "A.dat"));
  cancelled.JVClose();

  options.perFileDelay = 300ms;
  FolderJVLink failing(options);
  failing.JVInit("UNKNOWN");
  Open(failing);
  // Removing A.dat within its 300 ms pause leaves the download nothing to move.
  std::filesystem::remove(s.pending / "A.dat");
  // Polls up to 1000 × 5 ms while the status is still non-negative, stopping at the first failure
  // code.
  for (int i = 0; i < 1000 && failing.JVStatus() >= 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(failing.JVStatus(), kDownloadFailed);
}

TEST(FolderJVLinkTest, SettingsChooseTheServiceFolder) {
  Service s;
  std::filesystem::create_directories(s.drive.root() / "OTHER");
  WriteFile(s.drive.root() / "OTHER" / "X.dat", "RA9\r\n");
  std::vector<std::string> shown;
  std::optional<std::string> answer;
  FolderJVLinkOptions options = NoDelay();
  // The dialog receives the current folder and returns the chosen one; nullopt means the user left
  // it unchanged.
  options.dialog = [&](const std::string& current) {
    shown.push_back(current);
    return answer;
  };
  FolderJVLink jv(options);
  const auto settingsFile = s.drive.root() / "JVSTANDIN" / "settings.txt";

  // A nullopt answer writes no settings file.
  EXPECT_EQ(jv.JVSetUIProperties(), kOk);  // left unchanged: nothing written
  EXPECT_FALSE(FileExists(settingsFile));
  answer = "C:\\OTHER\\";
  EXPECT_EQ(jv.JVSetUIProperties(), kOk);
  // The settings file sits at the drive root under JVSTANDIN, one key=value line with CRLF.
  EXPECT_EQ(ReadFile(settingsFile), "ServiceFolder=C:\\OTHER\\\r\n");
  EXPECT_EQ(jv.JVSetUIProperties(), kOk);
  // The third call shows C:\OTHER\, read back from the settings file written by the second.
  EXPECT_EQ(shown, (std::vector<std::string>{"C:\\JVDATA\\", "C:\\JVDATA\\", "C:\\OTHER\\"}));

  jv.JVInit("UNKNOWN");
  // The open now uses OTHER, whose single X.dat gives readCount 1.
  EXPECT_EQ(Open(jv).readCount, 1);
  EXPECT_EQ(ReadAll(jv)[0], "RA9\r\n");
  jv.JVClose();

  // A settings file that cannot be read, or no dialog at all, is a failure.
  std::filesystem::remove(settingsFile);
  // A directory at the settings path cannot be read, so JVSetUIProperties fails; so does an object
  // built without a dialog.
  std::filesystem::create_directory(settingsFile);
  EXPECT_EQ(jv.JVSetUIProperties(), kSettingsFailed);
  EXPECT_EQ(FolderJVLink(NoDelay()).JVSetUIProperties(), kSettingsFailed);
}

TEST(FolderJVLinkTest, SettingsFileCanSetTheDownloadPause) {
  Service s;
  s.Pending("A.dat", "RA1\r\n");
  s.Pending("B.dat", "RA2\r\n");
  const auto settingsFile = s.drive.root() / "JVSTANDIN" / "settings.txt";
  std::filesystem::create_directories(settingsFile.parent_path());
  // DownloadDelayMs=0 in the file overrides the hour given in the options.
  WriteFile(settingsFile, "ServiceFolder=C:\\JVDATA\\\r\nDownloadDelayMs=0\r\n");
  FolderJVLinkOptions options;
  options.perFileDelay = std::chrono::hours(1);  // would never finish without the setting
  options.dialog = [](const std::string&) { return std::optional<std::string>("C:\\JVDATA2\\"); };
  FolderJVLink jv(options);
  jv.JVInit("UNKNOWN");
  EXPECT_EQ(Open(jv).downloadCount, 2);
  WaitForStatus(jv, 2);
  jv.JVClose();
  // Choosing another folder keeps the pause.
  EXPECT_EQ(jv.JVSetUIProperties(), kOk);
  // Rewriting the folder keeps the DownloadDelayMs line as it was.
  EXPECT_EQ(ReadFile(settingsFile), "ServiceFolder=C:\\JVDATA2\\\r\nDownloadDelayMs=0\r\n");
}

// Each case gives raw settings bytes and what LoadSettings must make of them; nullopt means no
// delay was set.
struct SettingsCase {
  std::string name;
  std::string bytes;
  std::string serviceFolder;
  std::optional<std::int32_t> downloadDelayMs;
};

// gtest prints a parameter through this function, so failures show the case name instead of raw
// bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsFormsTest : public ::testing::TestWithParam<SettingsCase> {};

// The file is edited by hand as well as by the dialog.
TEST_P(SettingsFormsTest, AreTakenAsTheDialogWritesThem) {
  const SettingsCase& c = GetParam();
  Service s;
  std::filesystem::create_directories(s.drive.root() / "OTHER");
  WriteFile(s.drive.root() / "OTHER" / "X.dat", "RA9\r\n");
  const auto settingsFile = s.drive.root() / "JVSTANDIN" / "settings.txt";
  std::filesystem::create_directories(settingsFile.parent_path());
  WriteFile(settingsFile, c.bytes);

  const Settings settings = LoadSettings(settingsFile);
  EXPECT_EQ(settings.serviceFolder, c.serviceFolder);
  EXPECT_EQ(settings.downloadDelayMs, c.downloadDelayMs);
  // Only cases that resolve to OTHER go on to open, to show that the parsed folder is the one
  // served (X.dat gives readCount 1).
  if (c.serviceFolder != "C:\\OTHER\\") return;
  FolderJVLink jv(NoDelay());
  jv.JVInit("UNKNOWN");
  const Opened o = Open(jv);
  EXPECT_EQ(o.rc, kOk);
  EXPECT_EQ(o.readCount, 1);
}

// The empty prefix and the name generator make each instance read as
// SettingsFormsTest.AreTakenAsTheDialogWritesThem/<case name>.
INSTANTIATE_TEST_SUITE_P(
    , SettingsFormsTest,
    ::testing::Values(
        SettingsCase{"AsTheDialogWritesThem", "ServiceFolder=C:\\OTHER\\\r\nDownloadDelayMs=5\r\n",
                     "C:\\OTHER\\", 5},
        SettingsCase{"AfterAByteOrderMark", "\xEF\xBB\xBFServiceFolder=C:\\OTHER\\\r\n",
                     "C:\\OTHER\\", std::nullopt},
        SettingsCase{"WithBlanksAroundKeyAndValue",
                     "  ServiceFolder \t=  C:\\OTHER\\ \t\r\n DownloadDelayMs = 5 \r\n",
                     "C:\\OTHER\\", 5},
        SettingsCase{"WithKeysInAnyCase", "servicefolder=C:\\OTHER\\\r\nDOWNLOADDELAYMS=5\r\n",
                     "C:\\OTHER\\", 5},
        SettingsCase{"AllAtOnceWithLfLineEnds",
                     "\xEF\xBB\xBF serviceFolder = C:\\OTHER\\\ndownloadDelayMs =5\n",
                     "C:\\OTHER\\", 5},
        SettingsCase{"BlanksWithinTheValueStay", "ServiceFolder=C:\\MY DATA\\\r\n", "C:\\MY DATA\\",
                     std::nullopt},
        SettingsCase{"AKeyThatOnlyBeginsLikeOneIsNone",
                     "ServiceFolderX=C:\\OTHER\\\r\nDownloadDelayMsMax=5\r\nServiceFolder\r\n",
                     "C:\\JVDATA\\", std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct MissingFolderCase {
  std::string name;
  // said is the single expected notice.
  std::optional<std::string> settings;  // nothing: no settings file
  std::string said;                     // <root> stands for drive C:'s host folder
};

void PrintTo(const MissingFolderCase& c, std::ostream* os) {
  *os << c.name;
}

class MissingServiceFolderTest : public ::testing::TestWithParam<MissingFolderCase> {};

// The folder alone does not tell the operator which file to change.
TEST_P(MissingServiceFolderTest, NamesTheSettingsFile) {
  const MissingFolderCase& c = GetParam();
  testing::TempDrive drive(false);
  const auto settingsFile = drive.root() / "JVSTANDIN" / "settings.txt";
  if (c.settings) {
    std::filesystem::create_directories(settingsFile.parent_path());
    WriteFile(settingsFile, *c.settings);
  }
  std::vector<std::string> notices;
  FolderJVLink jv(Noticed(notices));
  jv.JVInit("UNKNOWN");
  EXPECT_EQ(Open(jv).rc, kNoServiceFolder);
  std::string said = c.said;
  // Every <root> is replaced with the host path of the temporary drive before the comparison.
  for (std::size_t at; (at = said.find("<root>")) != std::string::npos;) {
    said.replace(at, 6, drive.root().string());
  }
  // A failed open gives exactly one notice.
  EXPECT_EQ(notices, std::vector<std::string>{said});
}

INSTANTIATE_TEST_SUITE_P(
    , MissingServiceFolderTest,
    ::testing::Values(
        MissingFolderCase{"ItsFolderIsNotThere", "ServiceFolder=C:\\GONE\\\r\n",
                          "サービスフォルダがありません <root>/GONE (C:\\GONE\\)。設定ファイル "
                          "<root>/JVSTANDIN/settings.txt (C:\\JVSTANDIN\\settings.txt)"},
        MissingFolderCase{"ItIsNotThereEither", std::nullopt,
                          "サービスフォルダがありません <root>/JVDATA (C:\\JVDATA\\)。設定ファイル "
                          "<root>/JVSTANDIN/settings.txt (C:\\JVSTANDIN\\settings.txt) "
                          "がないため既定のフォルダです"},
        MissingFolderCase{"ItsFolderIsNoPath", "ServiceFolder=GONE\r\n",
                          "サービスフォルダの設定がパスではありません (GONE)。設定ファイル "
                          "<root>/JVSTANDIN/settings.txt (C:\\JVSTANDIN\\settings.txt)"}),
    [](const auto& info) { return info.param.name; });

TEST(FolderJVLinkTest, ASettingsFileThatCannotBeReadIsNamed) {
  Service s;
  const auto settingsFile = s.drive.root() / "JVSTANDIN" / "settings.txt";
  std::filesystem::create_directories(settingsFile);  // a folder in its place
  std::vector<std::string> notices;
  FolderJVLink jv(Noticed(notices));
  jv.JVInit("UNKNOWN");
  EXPECT_EQ(Open(jv).rc, kNoServiceFolder);
  ASSERT_EQ(notices.size(), 1u);
  // The single notice contains the settings file's host path.
  EXPECT_NE(notices[0].find(settingsFile.string()), std::string::npos) << notices[0];
}

struct UnlistedCase {
  std::string name;
  std::string folder;  // of the service folder; empty: the service folder itself
  // mode is applied with chmod: 0311 keeps write and search but not read for the owner, and 0
  // removes everything.
  mode_t mode;
};

void PrintTo(const UnlistedCase& c, std::ostream* os) {
  *os << c.name;
}

class UnlistedFolderTest : public ::testing::TestWithParam<UnlistedCase> {};

// Serving what could be listed would deliver part of the service as the whole of it.
TEST_P(UnlistedFolderTest, FailsTheOpen) {
  const UnlistedCase& c = GetParam();
  Service s;
  s.Cached("A.dat", "RA1\r\n");
  s.Pending("B.dat", "RA2\r\n");
  const auto folder = c.folder.empty() ? s.cache : s.cache / c.folder;
  // The drive root is opened to 0755 so that the unprivileged process can reach the folders;
  // permission bits do not stop root, hence RunUnprivileged.
  ASSERT_EQ(::chmod(s.drive.root().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
  const std::string seen = testing::RunUnprivileged([] {
    std::vector<std::string> notices;
    FolderJVLink first(Noticed(notices));
    FolderJVLink second(Noticed(notices));
    first.JVInit("UNKNOWN");
    second.JVInit("UNKNOWN");
    const Opened o = Open(first);
    // The failed open holds nothing: the next gets the same failure, not another's hold.
    std::string seen = std::to_string(o.rc) + " " + std::to_string(o.readCount) + " " +
                       std::to_string(Open(second).rc);
    for (const auto& notice : notices) seen += "\n" + notice;
    return seen;
  });
  ::chmod(folder.c_str(), 0755);
  // Both opens fail with -502 and no files counted; the second failing the same way shows that the
  // first kept no hold on the folder.
  EXPECT_EQ(seen.substr(0, seen.find('\n')), "-502 0 -502");
  // Each notice names the folder.
  std::size_t named = 0;
  // Counts occurrences of " <folder> (", the host path followed by its C: form; advancing at past
  // each match finds the next one.
  for (std::size_t at = 0; (at = seen.find(" " + folder.string() + " (", at)) != std::string::npos;
       ++at) {
    ++named;
  }
  EXPECT_EQ(named, 2u) << seen;
  // The pending file is untouched, so no download began.
  EXPECT_TRUE(FileExists(s.pending / "B.dat"));
}

INSTANTIATE_TEST_SUITE_P(, UnlistedFolderTest,
                         ::testing::Values(UnlistedCase{"ServiceFolderWithoutRead", "", 0311},
                                           UnlistedCase{"ServiceFolderClosed", "", 0},
                                           UnlistedCase{"PendingWithoutRead", "pending", 0311},
                                           UnlistedCase{"PendingClosed", "pending", 0}),
                         [](const auto& info) { return info.param.name; });

TEST(FolderJVLinkTest, OneConnectionAtATimeServesAServiceFolder) {
  Service s;
  s.Cached("A.dat", "RA1\r\n");
  s.Cached("B.dat", "RA2-bad\r\n");
  s.Cached("B.dat.damaged", "");
  s.Pending("B.dat", "RA2\r\n");
  s.Pending("C.dat", "RA3\r\n");
  std::vector<std::string> notices;
  FolderJVLinkOptions slow = NoDelay();
  slow.perFileDelay = 60s;  // the first's download would still be under way
  FolderJVLink first(slow);
  FolderJVLink second(Noticed(notices));
  first.JVInit("UNKNOWN");
  second.JVInit("UNKNOWN");
  ASSERT_EQ(Open(first).rc, kOk);
  // The first connection holds the folder while it is open, so the second is refused and given a
  // notice naming the folder.
  EXPECT_EQ(Open(second).rc, kAlreadyOpen);
  EXPECT_EQ(notices, std::vector<std::string>{"他のダウンロードが実行中です: " + s.cache.string() +
                                              " (C:\\JVDATA\\)。終わってからやり直してください"});

  // The re-open after JVFiledelete goes on with the first download: none comes between.
  EXPECT_EQ(ReadAll(first), (std::vector<std::string>{"RA1\r\n", "<-1 A.dat>", "<-403 B.dat>"}));
  ASSERT_EQ(first.JVFiledelete("B.dat"), kOk);
  first.JVClose();
  // Even after the close, the folder stays held because of the JVFiledelete, waiting for the first
  // connection's re-open.
  EXPECT_EQ(Open(second).rc, kAlreadyOpen);
  ASSERT_EQ(Open(first).rc, kOk);
  EXPECT_EQ(ReadAll(first),
            (std::vector<std::string>{"RA2\r\n", "<-1 B.dat>", "RA3\r\n", "<-1 C.dat>", "<0 >"}));
  first.JVClose();

  const Opened after = Open(second);
  EXPECT_EQ(after.rc, kOk);
  // Once the first connection has finished, the second starts a download of its own and counts A,
  // B and C. The two refused opens account for the two notices.
  EXPECT_EQ(after.readCount, 3);
  EXPECT_EQ(notices.size(), 2u);
}

}  // namespace
}  // namespace meridax::jvlink
