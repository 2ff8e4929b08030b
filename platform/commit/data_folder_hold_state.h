#pragma once

// This process's hold of the data folder as it stands (data_folder_hold.cpp): shared by
// data_folder_lock.cpp, which takes and lets go the hold, and data_folder_hold.cpp, which checks
// it. The rest of the mechanism asks of it through data_folder_hold.h.

#include <exception>

#include "platform/files/fd.h"

namespace meridax::staging {

enum class Hold : char { kNone, kShared, kAlone };

// What this process holds of the data folder. Only data_folder_lock.cpp changes it, and checks
// it after each change (CheckHold); its legal combinations are listed in data_folder_hold.cpp.
struct FolderHold {
  Fd fd;  // the data folder, open while any hold of this process lasts
  Hold hold = Hold::kNone;
  int readers = 0;      // readings open (DataFolderReading), nested ones counted
  int commits = 0;      // commits open (DataFolderCommit), nested ones counted
  bool paused = false;  // the readings' hold let go while a dialog waits for the operator
  // Why the readings' hold, let go, could not be taken back: said by the next reading or
  // commit, and by the reading's end, so that the step does not end well on unheld reads.
  std::exception_ptr lost;
};

FolderHold& TheHold();

// Stops the program (abort) where the hold, after `change`, is not one of its legal
// combinations: a fault of the program, which no file or other program can cause.
void CheckHold(const char* change);

}  // namespace meridax::staging
