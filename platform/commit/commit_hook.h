#pragma once

// The test hook (commit_points.cpp): set by the commit (StagedFiles::SetHookForTesting), passed by
// the files that act at a point of the protocol (the commit, the syncs, the holds, recovery).

#include <cstddef>

#include "platform/commit/commit_points.h"

namespace meridax::staging {

// Run at each point of the protocol (StagedFiles::SetHookForTesting).
void SetCommitHook(CommitHook hook);
void PassCommitPoint(CommitPoint point, std::size_t index);

}  // namespace meridax::staging
