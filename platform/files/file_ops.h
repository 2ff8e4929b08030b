#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/files/fd.h"

namespace meridax {

bool FolderExists(const std::filesystem::path& path);
bool FileExists(const std::filesystem::path& path);

// The folder a file stands in: its parent, or the working folder for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file);

// Why no file, or no folder, can be read at a path: 0 when it can; ENOENT when nothing
// stands there (also where something other than a file or folder does); EISDIR when a folder
// stands in a file's place, ENOTDIR when a file stands in a folder's place or on the way;
// else why it could not be looked at or into (a folder without permission, a name too long,
// a loop of links).
int WhyNotAFile(const std::filesystem::path& path);
int WhyNotAFolder(const std::filesystem::path& path);

// Throws IoError naming the folder when it does not exist ("フォルダがありません") or cannot be
// looked into ("フォルダを読めません", with why); steps call it first so that such a folder
// stops them before they write anything.
void RequireFolder(const std::filesystem::path& path);

// Makes a folder and the folders it stands in, as far as they are missing. Throws IoError.
void CreateFolders(const std::filesystem::path& path);

// Deletes a file. A missing file is not an error (returns false); any other failure
// throws IoError.
bool DeleteFile(const std::filesystem::path& path);

// Makes a new empty file, in one call (steps make thousands); a file or anything else that
// stands under the name already fails it. Throws IoError.
void CreateEmptyFile(const std::filesystem::path& path);

// The one way a whole file takes another's place: `temp`, its bytes on disk already, takes
// the name `target` in the folder held open as `folder` (one rename: the name holds the old
// file or the new, never a mix, and another name of the old file keeps its bytes), then the
// rename reaches the disk through `sync` before this returns. 0, or why it failed (an errno):
// of the rename (nothing changed), or of the sync (the new file in place, perhaps not on disk).
int SyncFolder(int folder);  // fsync of the folder: its names on disk
int ReplaceWholeAt(int folder, const char* temp, const char* target,
                   const std::function<int(int folder)>& sync = SyncFolder);

// Writes a whole file under a temporary name in the target's folder and puts it in place on
// Commit() (its bytes synced, then ReplaceWholeAt), so that a step that fails half way, or a
// power loss, leaves the earlier file intact. Without Commit() the temporary file is removed.
// The folder is held from the start: the temporary is made, synced and renamed through that
// one descriptor.
class FileReplacement {
 public:
  // Throws IoError naming the target when its folder cannot be opened or written.
  explicit FileReplacement(std::filesystem::path target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::filesystem::path& target() const { return target_; }
  // Where to write; it is made empty at once, and must be written in place.
  const std::filesystem::path& temp() const { return temp_; }
  // Throws IoError naming the target.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  Fd folder_;
  bool committed_ = false;
};

}  // namespace meridax
