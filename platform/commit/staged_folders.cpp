// The folders a commit stages in, held from their first file staged there (invariant 10).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <utility>

#include "platform/commit/commit_calls.h"
#include "platform/commit/data_folder_hold.h"
#include "platform/commit/staged_files.h"

namespace meridax {

using staging::Fail;
namespace sys = staging::sys;

namespace {

// There is no journal yet to name: the stop names the folder, and the step run again writes
// where the folder's path leads now.
[[noreturn]] void Replaced(const std::filesystem::path& folder) {
  Fail("コミットするフォルダが書き出した時のものではありません", folder, 0,
       "。何も変更していません。もう一度実行すると、今のフォルダに書き出します");
}

}  // namespace

StagedFiles::Folder StagedFiles::Folder::Hold(const std::filesystem::path& path) {
  // Said as RequireFolder says it: missing, a file in its place, or not to be looked into.
  sys::Opened opened = sys::OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY);
  if (opened.error == ENOENT) Fail("フォルダがありません", path, 0);
  if (opened.error == ENOTDIR) Fail("フォルダがありません", path, ENOTDIR);
  if (!opened) Fail("フォルダを読めません", path, opened.error);
  struct stat st {};
  if (const int error = sys::FStat(opened.fd.get(), st); error != 0) {
    Fail("フォルダを読めません", path, error);
  }
  // A folder that cannot be entered hides its files as well as a missing one.
  if (const int error = sys::AccessAt(AT_FDCWD, path.c_str(), X_OK); error != 0) {
    Fail("フォルダを読めません", path, error);
  }
  Folder folder;
  folder.path = path;
  folder.fd = opened.fd.get();
  folder.own = std::move(opened.fd);
  folder.dev = st.st_dev;
  folder.ino = st.st_ino;
  return folder;
}

StagedFiles::Folder StagedFiles::Folder::Alias() const {
  Folder alias;
  alias.path = path;
  alias.fd = fd;
  alias.dev = dev;
  alias.ino = ino;
  return alias;
}

bool StagedFiles::Folder::StillThere() const {
  struct stat st {};
  return sys::FStatAt(AT_FDCWD, path.c_str(), st, 0) == 0 && st.st_dev == dev && st.st_ino == ino;
}

void StagedFiles::Folder::RequireStillThere() const {
  if (!StillThere()) Replaced(path);
}

void StagedFiles::Folder::RequireHeldStillThere(const Folder& data,
                                                const std::vector<Folder>& folders) {
  struct stat held {};
  if (const int fd = staging::DataFolderDescriptor();
      fd < 0 || sys::FStat(fd, held) != 0 || held.st_dev != data.dev || held.st_ino != data.ino) {
    Replaced(data.path);
  }
  data.RequireStillThere();
  for (const Folder& folder : folders) {
    if (folder.own) folder.RequireStillThere();  // an alias of the data folder is checked
  }
}

}  // namespace meridax
