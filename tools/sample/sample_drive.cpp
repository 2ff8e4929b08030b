/*
 * Decides whether a sample world may be generated on a drive C: and keeps the two files that make
 * a drive a sample drive: the mark at its top and the road's record in the expected folder, both
 * carrying one 32-digit hex token. LookAtDrive finds the mark through TakeMark, and on a sample
 * drive lists the three folders, letting WrittenFiles and the road's names claim files; whatever
 * none claims is foreign. RequireWorldDrive turns that state into a refusal or a pass, and
 * PrepareWorldDrive must follow it, either writing a new token or removing the road's files.
 * BeginRoad and EndRoad bracket a run of the road, diffing the foreign files before and after it
 * into the road's record.
 */
#include "tools/sample/sample_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "platform/files/io_error.h"
#include "platform/jvlink/settings.h"
#include "tools/sample/below.h"
#include "tools/sample/written_files.h"

namespace meridax::sample {

namespace fs = std::filesystem;

namespace {

constexpr const char* kService = "JVDATA";
constexpr const char* kExpected = "JVDATA-expected";
constexpr const char* kData = "MERIDAXPROJECT";
// The record's first line must equal this exactly, or ReadRoadRecord treats the whole record as
// absent.
constexpr const char* kRoadHeader =
    "meridax-sample: the files the road wrote into the data folder beside a sample world's; a "
    "new world removes these";
constexpr const char* kTokenWord = "mark ";
constexpr const char* kFolders = "JVDATA, JVDATA-expected and MERIDAXPROJECT";

std::string RoadRecordPath() {
  return std::string(kExpected) + "/" + kRoadRecordName;
}

// The token on a line "mark TOKEN" of a text; empty when there is none.
std::string TokenIn(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(kTokenWord, 0) != 0) continue;
    const std::string token = line.substr(std::char_traits<char>::length(kTokenWord));
    // Only a token of exactly 32 lowercase hex digits counts, the shape NewToken writes; any other
    // "mark" line is skipped and the search goes on.
    if (token.size() == 32 && token.find_first_not_of("0123456789abcdef") == std::string::npos) {
      return token;
    }
  }
  return {};
}

struct RoadRecord {
  std::string token;
  std::vector<std::string> names;
};

std::optional<RoadRecord> ReadRoadRecord(const fs::path& drive) {
  const std::optional<std::string> text = ReadBelow(drive, RoadRecordPath());
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::string header, mark, line;
  // A record needs its header as the first line and a mark line as the second; every later line is
  // a name, and names that StaysInside rejects are dropped.
  if (!std::getline(in, header) || header != kRoadHeader || !std::getline(in, mark)) {
    return std::nullopt;
  }
  RoadRecord record{TokenIn(mark), {}};
  if (record.token.empty()) return std::nullopt;
  while (std::getline(in, line)) {
    if (StaysInside(line)) record.names.push_back(line);
  }
  return record;
}

void WriteRoadRecord(const fs::path& drive, const std::string& token,
                     const std::vector<std::string>& names) {
  const fs::path path = drive / kExpected / kRoadRecordName;
  CreateFolders(path.parent_path());
  FileReplacement replacement(path);
  // Cleared so that a failure reported after close carries the cause of the call that failed and
  // not a leftover one.
  errno = 0;
  std::ofstream out(replacement.temp(), std::ios::binary | std::ios::trunc);
  out << kRoadHeader << '\n' << kTokenWord << token << '\n';
  for (const std::string& name : names) out << name << '\n';
  out.close();
  if (!out) throw IoError("書き込めません", path, errno);
  replacement.Commit();
}

std::string NewToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    // Four 8-digit hex groups make the 32 lowercase digits that TokenIn accepts.
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    token += part;
  }
  return token;
}

// Writes the mark as a new file: never over or through anything standing under its name.
void WriteMark(const fs::path& drive, const std::string& token) {
  const fs::path path = drive / kMarkName;
  const std::string text =
      "This drive C: is a sample drive: meridax-sample generated a sample world on it (as\n"
      "scripts/run-pipeline.sh and scripts/demo.sh run it). A new world on it replaces what a\n"
      "world and the road wrote in JVDATA, JVDATA-expected and MERIDAXPROJECT, and is refused\n"
      "while a file of anyone else's stands there: keep your own data on another drive.\n"
      "scripts/run-pipeline.sh --skip-generate runs the steps again on what stands here.\n"
      "This mark counts only beside JVDATA-expected/meridax-sample-road-files.txt, written by\n"
      "the same run with the same line:\n" +
      std::string(kTokenWord) + token + "\n";
  // O_EXCL with O_NOFOLLOW makes the open fail if anything stands under the name, a dangling link
  // included, so an existing file is never truncated.
  const Fd fd(Retried([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }));
  if (!fd) throw IoError("書き込めません", path, errno);
  // Write may take fewer bytes than asked; the loop continues from where the last call stopped.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        Retried([&] { return ::write(fd.get(), text.data() + done, text.size() - done); });
    if (n < 0) throw IoError("書き込めません", path, errno);
    done += static_cast<std::size_t>(n);
  }
}

std::string Listed(const std::vector<std::string>& files) {
  std::string text;
  // At most three names are spelled out; five files give "a, b, c and 2 more".
  const std::size_t shown = std::min<std::size_t>(files.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + files[i];
  if (files.size() > shown) text += " and " + std::to_string(files.size() - shown) + " more";
  return text;
}

// Whether what stands under the mark's name makes the drive a sample drive, and if not why.
void TakeMark(const fs::path& drive, DriveState& state) {
  struct stat st;
  if (::lstat((drive / kMarkName).c_str(), &st) != 0) {
    // Nothing under the mark's name leaves the state untouched: not a sample drive, and no reason
    // to refuse the mark.
    if (errno == ENOENT) return;
    throw IoError("読めません", drive / kMarkName, errno);
  }
  std::optional<RoadRecord> road;
  if (S_ISLNK(st.st_mode)) {
    state.markUntaken = "it is a link, and no link is taken for a mark nor written through";
  } else if (!S_ISREG(st.st_mode)) {
    state.markUntaken = "it is no file";
  } else if (const std::string token = TokenIn(ReadBelow(drive, kMarkName).value_or(""));
             token.empty()) {
    state.markUntaken = "it carries no token of the run that wrote it";
  } else if (road = ReadRoadRecord(drive); !road || road->token != token) {
    state.markUntaken = "no " + RoadRecordPath() +
                        " of the run that wrote it stands beside it with its token (a mark "
                        "copied alone is none)";
  } else {
    state.sample = true;
    state.token = token;
    state.road = road->names;
  }
}

}  // namespace

DriveState LookAtDrive(const fs::path& drive, bool whole) {
  DriveState state;
  struct stat st;
  // A missing drive folder is a new, empty drive.
  if (::stat(drive.c_str(), &st) != 0) {
    if (errno == ENOENT) return state;
    throw IoError("フォルダを読めません", drive, errno);
  }
  if (!S_ISDIR(st.st_mode)) throw DriveRefused("drive C: " + drive.string() + " is not a folder");
  TakeMark(drive, state);

  // Without `whole`, a drive that is no sample drive is not listed at all, and its foreign list
  // stays empty.
  if (!whole && !state.sample) return state;
  const fs::path expectedFolder = drive / kExpected, dataFolder = drive / kData;
  std::optional<WrittenFiles> service, expected, data;
  std::unordered_set<std::string> roadNames;
  if (state.sample) {
    service.emplace(drive / kService, expectedFolder / kServiceRecordName, true);
    expected.emplace(expectedFolder, expectedFolder / kRecordName);
    data.emplace(dataFolder, dataFolder / kRecordName);
    roadNames.insert(state.road.begin(), state.road.end());
  }
  for (const std::string_view folder : {kService, kExpected, kData}) {
    const fs::path path = drive / std::string(folder);
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      throw IoError("読めません", path, errno);
    }
    // Something other than a folder under one of the three names is foreign as a whole.
    if (!S_ISDIR(st.st_mode)) {
      state.foreign.emplace_back(folder);
      continue;
    }
    const std::string prefix = std::string(folder) + "/";
    ForEachFileBelow(path, [&](const std::string& relative, const struct stat& file) {
      // On a drive that is no sample drive nothing claims a file, so every file below the three
      // folders is foreign.
      bool ours = false;
      if (state.sample) {
        if (folder == kService) {
          ours = service->Claims(relative, file);
        } else if (folder == kExpected) {
          // The record files themselves are ours only when WrittenFiles vouches for them; the
          // road's record is ours whenever it is a regular file.
          ours = expected->Claims(relative, file) ||
                 (S_ISREG(file.st_mode) &&
                  ((relative == kRecordName && expected->RecordIsOurs()) ||
                   (relative == kServiceRecordName && service->RecordIsOurs()) ||
                   relative == kRoadRecordName));
        } else {
          // Files the road recorded in the data folder count as ours, so they are neither refused
          // nor listed as someone else's.
          ours = data->Claims(relative, file) || roadNames.count(relative) ||
                 (relative == kRecordName && S_ISREG(file.st_mode) && data->RecordIsOurs());
        }
      }
      if (!ours) state.foreign.push_back(prefix + relative);
    });
  }
  // Sorted so that the refusal names files in a stable order, and so Listed's first three are
  // predictable.
  std::sort(state.foreign.begin(), state.foreign.end());
  return state;
}

namespace {

// The service folder that the stand-in's settings on the drive name, when it is another than
// the drive's JVDATA, where a world goes: the download would read that one instead.
std::optional<std::string> ServiceElsewhere(const fs::path& drive) {
  const std::string setting =
      jvlink::LoadSettings(PathBelow(drive, jvlink::kSettingsFile.substr(2))).serviceFolder;
  fs::path folder;
  // A "C:" or "c:" path is mapped below the drive folder and an absolute path is taken as it is;
  // for any other setting the folder stays empty, and the setting counts as elsewhere.
  if (setting.size() >= 2 && setting[1] == ':' && (setting[0] == 'C' || setting[0] == 'c')) {
    folder = PathBelow(drive, std::string_view(setting).substr(2));
  } else if (!setting.empty() && setting.front() == '/') {
    folder = setting;
  }
  // A trailing separator leaves an empty filename, so the parent is taken; "x/JVDATA/" and
  // "x/JVDATA" then compare equal.
  const auto normal = [](const fs::path& p) {
    const fs::path n = fs::absolute(p).lexically_normal();
    return n.has_filename() ? n : n.parent_path();
  };
  if (!folder.empty() && normal(folder) == normal(drive / kService)) return std::nullopt;
  return setting;
}

}  // namespace

void RequireWorldDrive(const fs::path& drive, const DriveState& state) {
  // Checked before the drive's files, so even an empty drive is refused while the settings point
  // elsewhere.
  if (const std::optional<std::string> elsewhere = ServiceElsewhere(drive)) {
    throw DriveRefused("drive C: " + drive.string() + ": the stand-in's settings " +
                       std::string(jvlink::kSettingsFile) + " name the service folder " +
                       *elsewhere + ", so the download would read that and not " +
                       std::string(jvlink::kDefaultServiceFolder) +
                       ", where a world goes. Set the service folder back to " +
                       std::string(jvlink::kDefaultServiceFolder) +
                       " (\"設定\" in datafetch) or take another drive; nothing was removed or "
                       "written.");
  }
  const std::string untaken = "its " + std::string(kMarkName) +
                              " was not taken for a sample drive's mark: " + state.markUntaken;
  std::string why;
  if (!state.foreign.empty()) {
    why = "drive C: " + drive.string() +
          " holds files that no sample world wrote: " + Listed(state.foreign) + ". ";
    if (state.sample) {
      why +=
          "It is a sample drive: a new world on it would replace what a world and the road "
          "wrote in " +
          std::string(kFolders) + ", and these are someone else's";
    } else {
      // A drive with foreign files and a rejected mark gets both reasons in one message.
      if (!state.markUntaken.empty()) why += "Its mark does not count (" + untaken + "). ";
      why += "A world is generated only on a new drive, one whose " + std::string(kFolders) +
             " hold no file, or a sample drive (" + kMarkName +
             " at its top), where it replaces what a world and the road wrote in " + kFolders;
    }
  } else if (!state.markUntaken.empty()) {
    why = "drive C: " + drive.string() + ": " + untaken +
          ". Nothing is written over it or through it; remove it to take the drive as a new one";
  } else {
    // A new drive with nothing in its folders, or a sample drive holding only claimed files.
    return;
  }
  throw DriveRefused(why + "; nothing was removed or written.");
}

void PrepareWorldDrive(const fs::path& drive, DriveState& state, std::ostream& say) {
  if (!state.sample) {
    state.token = NewToken();
    // The record first: a run cut short between the two leaves a record and no mark, a drive
    // that holds a file and is refused, never a mark that counts alone.
    WriteRoadRecord(drive, state.token, {});
    WriteMark(drive, state.token);
    state.sample = true;
    say << "meridax-sample: drive C: " << drive.string() << " is now a sample drive, marked by "
        << kMarkName << " at its top: a new world on it replaces what a world and the road wrote "
        << "in " << kFolders << ", so keep your own data on another drive" << std::endl;
    return;
  }
  const fs::path data = drive / kData;
  // The road's files go before a new run; the record is then rewritten with the same token and no
  // names, so a run cut short later leaves no stale names.
  for (const std::string& name : state.road) RemoveBelow(data, name);
  state.road.clear();
  WriteRoadRecord(drive, state.token, {});
}

void BeginRoad(const fs::path& drive, const fs::path& list) {
  // Without `whole`, only a sample drive is listed; elsewhere the list is written empty and
  // EndRoad later reads no token from it.
  const DriveState state = LookAtDrive(drive, false);
  errno = 0;
  std::ofstream out(list, std::ios::binary | std::ios::trunc);
  if (state.sample) {
    // The token ties the list to this drive's mark; the foreign names keep their folder prefix, in
    // the form EndRoad compares.
    out << kTokenWord << state.token << '\n';
    for (const std::string& name : state.foreign) out << name << '\n';
  }
  out.close();
  if (!out) throw IoError("書き込めません", list, errno);
}

void EndRoad(const fs::path& drive, const fs::path& list) {
  std::ifstream in(list, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return;
  const std::string token = TokenIn(line);
  std::unordered_set<std::string> before;
  while (std::getline(in, line)) before.insert(line);
  DriveState state = LookAtDrive(drive, false);
  // A changed or missing mark, or a list of another run's drive, leaves the record untouched.
  if (!state.sample || token.empty() || state.token != token) return;
  const std::string prefix = std::string(kData) + "/";
  std::vector<std::string> names = state.road;
  // What the run added or rewrote: neither the world's as it wrote it, nor someone else's
  // from before the run.
  for (const std::string& file : state.foreign) {
    // The min keeps substr in range for names shorter than the prefix; those fail the prefix test
    // anyway.
    const std::string name = file.substr(std::min(prefix.size(), file.size()));
    // "MERIDAXPROJECT/notes.txt" listed before the run stays someone else's, while
    // "MERIDAXPROJECT/out.csv" that appeared during it becomes the road's "out.csv".
    if (file.rfind(prefix, 0) == 0 && !before.count(file) && StaysInside(name)) {
      names.push_back(name);
    }
  }
  // Names recorded earlier and names found again may repeat; sorting then unique leaves each name
  // once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  WriteRoadRecord(drive, state.token, names);
}

}  // namespace meridax::sample
