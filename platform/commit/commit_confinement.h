#pragma once

// Folders named by journals and owners' records, kept inside the data folder, and what a
// program says when it cannot finish an interrupted commit. Only the commit mechanism's own
// files include it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/commit/commit_names.h"
#include "platform/files/fd.h"

namespace meridax::staging {

// The data folder for one look, sweep or finishing: the descriptor this process holds it
// with, else opened by its path once. Everything done in it goes through this descriptor, so
// that a folder put in its place meanwhile is never taken for it.
class DataFolderDir {
 public:
  // Throws IoError where it stands but cannot be opened.
  DataFolderDir();
  DataFolderDir(const DataFolderDir&) = delete;
  DataFolderDir& operator=(const DataFolderDir&) = delete;

  int fd() const { return fd_; }  // -1 where it does not stand
  bool stands() const { return fd_ >= 0; }
  // The descriptor with its listing at the start: rewound where it was listed before (the held
  // one, by an earlier look, may have been). Throws IoError.
  int FromStart() const;

 private:
  Fd own_;
  int fd_ = -1;
  mutable bool listed_ = false;
};

// A folder of the data folder as a journal or an owner's record names it, held open. Anyone who
// can write the data folder can write such a file: a folder that is absolute (but for an
// earlier version's record, inside the data folder), climbs out with "..", or leads out through
// a symbolic link below the data folder is not ours, and nothing is renamed or removed there.
// What is done in it is done through its descriptor, so that no link put in its path later
// leads elsewhere either.
class RecordedFolder {
 public:
  enum class State { kOpen, kOutside, kGone, kUnreadable };

  static RecordedFolder Open(const DataFolderDir& data, std::string_view recorded);
  // The folder relative to the data folder ("." for itself); nothing when it is not ours.
  static std::optional<std::string> Relative(std::string_view recorded);

  RecordedFolder(RecordedFolder&&) noexcept = default;
  RecordedFolder& operator=(RecordedFolder&&) = delete;

  State state() const { return state_; }
  int fd() const { return fd_.get(); }
  int error() const { return error_; }  // for kUnreadable
  // The host path (as recorded, when not ours).
  const std::filesystem::path& path() const { return path_; }

 private:
  RecordedFolder() = default;

  State state_ = State::kUnreadable;
  Fd fd_;
  int error_ = 0;
  std::filesystem::path path_;
};

// A name of a journal's target: a file of its folder, never a path that leads elsewhere.
bool IsPlainName(std::string_view name);

// Stops the finishing of the journal at `path`, nothing renamed or removed (or, where
// `nothingChanged` is false, what was renamed staying so): says what stops it (`what`, `detail`
// after the journal), and what the user can do: make `folderToMake` where one is given, remove
// the journal, then run again the step that made it (named by its caption, else by a file it
// writes) or, where that is not known, the step that was stopped.
[[noreturn]] void StopOver(const std::string& what, const std::filesystem::path& path,
                           const Journal& journal, std::string_view detail,
                           const std::filesystem::path& folderToMake = {}, bool nameATarget = true,
                           bool nothingChanged = true);

}  // namespace meridax::staging
