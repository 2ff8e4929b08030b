#pragma once

// This process's StagedFiles by their suffixes: a writer's open of one of their temporaries
// makes and identifies it, and a failure over one names its target. Shared by
// staged_files.cpp and staged_owners.cpp only.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace meridax {

class StagedFiles;

namespace staging {

// `owner` under `suffix`, until UnregisterOwner.
void RegisterOwner(const std::string& suffix, StagedFiles* owner);
void UnregisterOwner(const std::string& suffix);

// Where `path` is a temporary of a living StagedFiles of this process: runs `with` on it and the
// name of the target the temporary stands for, holding the registry meanwhile (a StagedFiles
// of another thread cannot go between). Whether it was one.
bool WithOwnerOf(const std::filesystem::path& path,
                 const std::function<void(StagedFiles& owner, std::string_view target)>& with);

}  // namespace staging
}  // namespace meridax
