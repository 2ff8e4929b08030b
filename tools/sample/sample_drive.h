#pragma once

// Whether a sample world may be generated on a drive C:, decided once for the whole drive
// before anything on it is removed or written. A world goes into
// - a new drive, or one whose service folder JVDATA, expected folder JVDATA-expected and data
//   folder MERIDAXPROJECT hold no file: it is then marked as a sample drive;
// - a sample drive: one marked by MERIDAX-SAMPLE-DRIVE.txt at its top, a regular file whose
//   token the road's record in JVDATA-expected carries too (written by the same run, so a
//   mark copied alone is none), and whose three folders hold only what a world or the road
//   wrote there. A new world on it removes the road's files and replaces the world's.
// Anything else is refused, naming the files that are someone else's, and so is a drive whose
// stand-in's settings name another service folder than JVDATA, which the download would read.

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace meridax::sample {

inline constexpr const char* kMarkName = "MERIDAX-SAMPLE-DRIVE.txt";
// Beside the world's records in the expected folder, outside the data folder: the mark's
// token and the names of the files the road wrote into the data folder beyond the world's.
inline constexpr const char* kRoadRecordName = "meridax-sample-road-files.txt";

// A drive that no world may be generated on; what() says why, naming the files.
class DriveRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DriveState {
  bool sample = false;               // a sample drive: its mark stands beside the road's record
  std::string token;                 // the mark's, on a sample drive
  std::string markUntaken;           // why what stands under the mark's name is no mark
  std::vector<std::string> foreign;  // files no world or road wrote, relative to the drive
  std::vector<std::string> road;     // the road's files in the data folder, as recorded
};

// Looks at the whole drive; each folder is listed once, and not at all on a drive that is no
// sample drive unless `whole`. Throws IoError when a folder cannot be read.
DriveState LookAtDrive(const std::filesystem::path& drive, bool whole = true);

// Throws DriveRefused unless a world may be generated on the drive as `state` found it.
void RequireWorldDrive(const std::filesystem::path& drive, const DriveState& state);

// On a drive RequireWorldDrive took: marks a new one (saying so on `say`), or removes the
// road's files from a sample drive's data folder. The world's own files are the generator's.
void PrepareWorldDrive(const std::filesystem::path& drive, DriveState& state, std::ostream& say);

// Around a run of the road on a drive: `list` gets the files of the data folder that are
// someone else's as the run begins, and the run's end records every other file that is no
// world's as the road's. Neither does anything on a drive that is no sample drive.
void BeginRoad(const std::filesystem::path& drive, const std::filesystem::path& list);
void EndRoad(const std::filesystem::path& drive, const std::filesystem::path& list);

}  // namespace meridax::sample
