#pragma once

// Identities of temporaries (commit_identity.cpp): for the commit and its owners, which make and
// record them, the journal's format, which writes them, and recovery, which tells new from old by
// them.

#include <optional>
#include <string>
#include <string_view>

namespace meridax::staging {

// What tells the temporary a step made from a file made later under its name: the file
// system's handle of it, or where the file system has none, its device, inode and the time the
// inode was made. Of `path` below `dir`, never following a link at its end, or of the
// descriptor `dir` itself for an empty path. Nothing, with errno, when nothing stands there or
// it cannot be looked at.
// Where the file system has no handles, a temporary also carries a random mark of its own in
// an extended attribute, given as its first writer makes it (`mark`): inode numbers and birth
// times are handed straight back to the next file made, another program's among them.
std::optional<std::string> IdentityOf(int dir, const char* path, bool mark = false);

std::string Hex(std::string_view bytes);

}  // namespace meridax::staging
