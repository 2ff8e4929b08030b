#pragma once

// Recovery and sweep (commit_recovery.cpp), as the holds (data_folder_lock.cpp) and the commit
// call them before they read or stage.

#include <string>
#include <vector>

namespace meridax::staging {

// Removes what ended owners left outside any commit, and the marks of ended waits.
void SweepEndedOwners();

// What a hold of the data folder must know of it before it reads: whether an interrupted
// commit's journal stands, and the marks of other programs' commits that wait for the
// readers to go (a dead program's marks are removed on the way). Throws IoError when the
// folder cannot be listed.
struct DataFolderLook {
  bool journal = false;
  std::vector<std::string> waitingCommits;  // their marks' names in the data folder
};
DataFolderLook LookAtDataFolder();

// Holding the data folder alone: finishes every journal that stands. Says whether there was
// one.
bool FinishInterruptedCommits();

// Whether the program that made the mark `name` in the data folder `data` still waits with
// it. A mark of ours that nobody holds is an ended program's, and goes; a file under such a
// name that is not a mark of ours is the user's: it stays, and nobody waits behind it.
bool CommitWaitMarkHeld(int data, const std::string& name);

}  // namespace meridax::staging
