// This process's StagedFiles by their suffixes: the writers' open that makes their temporaries,
// and what a failure over one names.

#include "platform/commit/staged_owners.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/commit/commit_calls.h"
#include "platform/commit/commit_identity.h"
#include "platform/commit/commit_names.h"
#include "platform/commit/staged_files.h"

namespace meridax {

namespace staging {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, StagedFiles*> owners;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterOwner(const std::string& suffix, StagedFiles* owner) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.owners.insert_or_assign(suffix, owner);
}

void UnregisterOwner(const std::string& suffix) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.owners.erase(suffix);
}

bool WithOwnerOf(const std::filesystem::path& path,
                 const std::function<void(StagedFiles& owner, std::string_view target)>& with) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (r.owners.empty()) return false;
  // A suffix of a living StagedFiles of this process is never another file's.
  const std::optional<StagedName> parsed = ParseStagedName(path.native());
  if (!parsed || !parsed->tail.empty()) return false;
  const auto owner = r.owners.find(std::string(parsed->suffix));
  if (owner == r.owners.end()) return false;
  with(*owner->second, parsed->target);
  return true;
}

}  // namespace staging

int OpenOutputFile(const std::filesystem::path& path, int flags, std::uint64_t& size) {
  StagedFiles* owner = nullptr;
  StagedFiles::Target* fresh = nullptr;
  staging::WithOwnerOf(path, [&](StagedFiles& of, std::string_view target) {
    owner = &of;
    fresh = of.Unwritten(target);
  });
  if (!fresh) {
    staging::sys::Opened file = staging::sys::OpenAt(AT_FDCWD, path.c_str(), flags, 0666);
    struct stat st {};
    if (const int error = file ? staging::sys::FStat(file.fd.get(), st) : file.error; error != 0) {
      file.fd.Reset();
      errno = error;
      return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return file.fd.Release();
  }
  // Made by this open, in the folder held, so empty; a file that stands under its name already
  // is not the step's. Opened again later, a temporary is checked at commit against what it
  // was made as.
  const int dir = owner->FolderFd(*fresh);
  const std::string temp = owner->TempOf(*fresh);
  staging::sys::Opened file =
      staging::sys::OpenAt(dir, temp.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (!file) {
    errno = file.error;
    return -1;
  }
  std::optional<std::string> identity = staging::IdentityOf(file.fd.get(), "", /*mark=*/true);
  if (!identity) {
    const int error = errno;
    file.fd.Reset();
    staging::sys::UnlinkAt(dir, temp.c_str());
    errno = error;
    return -1;
  }
  fresh->opened = true;
  fresh->identity = std::move(*identity);
  size = 0;
  return file.fd.Release();
}

std::filesystem::path PathForUser(const std::filesystem::path& path) {
  std::filesystem::path named = path;
  staging::WithOwnerOf(path,
                       [&](StagedFiles&, std::string_view target) { named = std::string(target); });
  return named;
}

}  // namespace meridax
