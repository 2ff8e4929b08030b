#pragma once

#include <filesystem>

namespace meridax {

// What a failure of a writer or a reader over `path` names: the target, for a temporary of
// this process's StagedFiles, which the user knows and can act on; any other path as it is,
// a user's own file merely named like a temporary among them.
std::filesystem::path PathForUser(const std::filesystem::path& path);

}  // namespace meridax
