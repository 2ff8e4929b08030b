#pragma once

// What a sample world wrote into a folder, listed in a record file, so that a new world
// replaces or removes those files and no other: a file that stands where the world goes
// and is not one of them, or has changed since, stops the generation before anything is
// written.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace meridax::sample {

// The record of the data folder and of the expected folder, kept in the folder itself.
inline constexpr const char* kRecordName = "meridax-sample-files.txt";
// The record of the service folder, kept in its expected folder: a file in the service
// folder is served, whatever its name.
inline constexpr const char* kServiceRecordName = "meridax-sample-service-files.txt";

// Files that stand where a world goes and that no sample world wrote there.
class ForeignFiles : public std::runtime_error {
 public:
  explicit ForeignFiles(const std::vector<std::filesystem::path>& files);
};

class WrittenFiles {
 public:
  // The files of `folder` listed in `record`. `byName`: the download moves a file between
  // the folder and its `pending` sub-folder, so a file is known by its name alone. An entry
  // whose path leaves the folder is no entry.
  WrittenFiles(std::filesystem::path folder, std::filesystem::path record, bool byName = false);

  // What stands at `paths`, or in `everyFileIn` (folders whose every file must be ours),
  // and is not ours.
  std::vector<std::filesystem::path> Foreign(
      const std::vector<std::filesystem::path>& paths,
      const std::vector<std::filesystem::path>& everyFileIn = {}) const;

  // Once nothing is foreign: removes our files that `paths` does not take over (in the
  // record, or in `everyFileIn`), then records `paths` as about to be written. Until Seal(),
  // each file written there is added to the record as it stands once in place (NoteWritten),
  // so that a generation cut short leaves ours exactly what it wrote: an entry about to be
  // written claims no file, as nothing tells the world's from another's of that name.
  void Take(const std::vector<std::filesystem::path>& paths,
            const std::vector<std::filesystem::path>& everyFileIn = {});
  // Records what now stands at each path taken: a later change makes it foreign.
  void Seal();
  ~WrittenFiles();
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;

  // Whether the file at `relative` (below the folder, '/' between names), whose status is
  // `st`, is one the record lists as it stands.
  bool Claims(const std::string& relative, const struct stat& st) const;
  // Whether a file under the record's name is a record of ours.
  bool RecordIsOurs() const { return !recordForeign_; }

 private:
  struct Entry {
    std::string path;        // relative to the folder, '/' between names
    std::uint64_t size = 0;  // with `time`, as written
    std::int64_t time = -1;  // nanoseconds of the last change; -1: about to be written
  };
  friend void NoteWritten(const std::filesystem::path& path);
  // Adds the file at `relative`, as it stands, to the record.
  void Wrote(const std::string& relative);
  bool Ours(const std::filesystem::path& path) const;
  std::string Key(const std::string& relative) const;
  std::string Relative(const std::filesystem::path& path) const;
  void Save();

  std::filesystem::path folder_, record_;
  bool byName_;
  bool recordForeign_ = false;  // a file under the record's name that is no record of ours
  bool taking_ = false;         // between Take() and Seal(): files written are added as they land
  std::vector<Entry> entries_;
  std::unordered_multimap<std::string, std::size_t> byKey_;  // entries_ by Key of their path
  void Index();
};

// A file of a world now in place at `path`: added to the record of the folder it was written
// into, where a world is being written there (between Take() and Seal()). Safe from several
// threads.
void NoteWritten(const std::filesystem::path& path);

}  // namespace meridax::sample
