#pragma once

// Files below a folder, reached one component at a time through the folder's descriptor and
// never through a link: a path read from a record names nothing outside its folder.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/fd.h"

namespace meridax::sample {

// A path that stays inside a folder: relative, its names separated by '/', none of them
// empty, "." or "..", and no control character in it.
bool StaysInside(std::string_view relative);

// The folder holding `relative` below `folder`, opened without following a link on the way;
// `name` gets the last component. An empty Fd when the path does not stay inside, or a
// component is missing, a link or no folder.
Fd OpenHolder(const std::filesystem::path& folder, std::string_view relative, std::string& name);

// What stands at `relative` below `folder`, itself not followed either: none when the path
// does not stay inside, or nothing can be reached there without a link.
std::optional<struct stat> StatBelow(const std::filesystem::path& folder,
                                     std::string_view relative);

// Removes what stands at `relative` below `folder` unless it is a folder. False when nothing
// could be reached there; throws IoError when it stands but cannot be removed.
bool RemoveBelow(const std::filesystem::path& folder, std::string_view relative);

// The bytes of a regular file at `relative` below `folder`; none for anything else.
std::optional<std::string> ReadBelow(const std::filesystem::path& folder,
                                     std::string_view relative);

// Calls `each` with the path relative to `folder` and the status of everything below it that
// is not a folder, links included as they stand; a folder below is entered only when it is
// one, never through a link. A missing `folder` holds nothing; one that cannot be read
// throws IoError.
void ForEachFileBelow(const std::filesystem::path& folder,
                      const std::function<void(const std::string&, const struct stat&)>& each);

// A time of a status in nanoseconds.
inline std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace meridax::sample
