#pragma once

// What the mechanism's files ask of this process's hold of the data folder
// (data_folder_hold.cpp): the descriptor it holds the folder by, and whether it holds it alone.

namespace meridax::staging {

// The data folder as this process holds it, for a commit's syncs; -1 when it holds none.
int DataFolderDescriptor();

// Stops the program (abort) where it would write, finish or remove a journal, or exchange a
// target, without holding the data folder alone (invariants 1 and 3). `what` says what was
// about to be done.
void RequireHeldAlone(const char* what);

}  // namespace meridax::staging
