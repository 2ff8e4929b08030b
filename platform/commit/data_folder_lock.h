#pragma once

#include <functional>
#include <string_view>

namespace meridax {

// Programs that share the data folder read a set of files that one commit wrote only while no
// commit of theirs is under way: readers hold the folder together (a lock on the folder
// itself, so that no file of ours stands in it), a commit holds it alone for its journal and
// renames. So a reader sees every commit whole. Holds are taken on the thread that runs the
// steps; a wait is said in the status of the step that waits, and its window repaints
// meanwhile.

// Where a hold that waits for another program says so (a step's window), and what keeps the
// window painting meanwhile.
class WaitDisplay {
 public:
  virtual ~WaitDisplay() = default;
  // Said until WaitOver.
  virtual void ShowWait(std::string_view text) = 0;
  virtual void WaitOver() {}
  // Lets the message loop run once.
  virtual void ProcessEvents() = 0;
};

// Held while a step or a window's load reads the data folder. Nested holds share the first;
// one opened while a dialog has paused them holds the folder again until it ends. A commit
// made meanwhile in this process turns the hold into its own for the renames.
class DataFolderReading {
 public:
  // `display` (may be null) shows the wait and pumps the window's events while it lasts.
  // Throws IoError where the folder cannot be held, or where this process's reading lost its
  // hold (below).
  explicit DataFolderReading(WaitDisplay* display = nullptr);
  // Ends the reading. Throws IoError where the hold was lost meanwhile: a commit's end or a
  // pause's could not take it back, so what the step read since may mix two commits' files.
  void End();
  // Ends the reading where End() was not called (the step is on its way out).
  ~DataFolderReading();
  DataFolderReading(const DataFolderReading&) = delete;
  DataFolderReading& operator=(const DataFolderReading&) = delete;

 private:
  void Close();

  WaitDisplay* previousDisplay_;
  bool resumed_ = false;  // opened during a pause, which holds nothing again after it
  bool ended_ = false;
};

// Names the host that shows the waits of the step that runs now, for a step that commits
// without holding the folder to read (the download).
class DataFolderWaitsShownIn {
 public:
  explicit DataFolderWaitsShownIn(WaitDisplay& display);
  ~DataFolderWaitsShownIn();
  DataFolderWaitsShownIn(const DataFolderWaitsShownIn&) = delete;
  DataFolderWaitsShownIn& operator=(const DataFolderWaitsShownIn&) = delete;

 private:
  WaitDisplay* previousDisplay_;
};

// Held by a commit while it writes its journal and renames its files: it waits until no
// other program reads the folder. Its end takes the reading's hold back, or where it cannot,
// leaves the reading to say so (DataFolderReading::End).
class DataFolderCommit {
 public:
  // Throws IoError where the folder cannot be held alone, or where this process's reading
  // lost its hold.
  DataFolderCommit();
  ~DataFolderCommit();
  DataFolderCommit(const DataFolderCommit&) = delete;
  DataFolderCommit& operator=(const DataFolderCommit&) = delete;

 private:
  bool held_ = false;
};

// Lets go of this process's reading hold while a dialog waits for the operator, so that no
// other program's commit waits on a message box; End() takes the hold again afterwards.
class DataFolderReadingPause {
 public:
  DataFolderReadingPause();
  // Takes the reading hold again, finishing a commit that another program left half done
  // meanwhile. Throws IoError where it cannot (and so does the reading's end): the step stops
  // there rather than read on without its hold.
  void End();
  // Ends the pause where End() was not called (the step is on its way out): a failure then
  // is not said.
  ~DataFolderReadingPause();
  DataFolderReadingPause(const DataFolderReadingPause&) = delete;
  DataFolderReadingPause& operator=(const DataFolderReadingPause&) = delete;

 private:
  bool paused_ = false;
};

// Where a wait is said when no step's window is at hand (a tool's own commit).
void SetDataFolderWaitNotice(std::function<void(std::string_view text)> notice);

// What a wait says: short enough for the narrowest status box, and told apart by its
// second half.
inline constexpr std::string_view kWaitingForCommit = "他プログラムの置換待ち";
inline constexpr std::string_view kWaitingForReaders = "他プログラムの読込待ち";

}  // namespace meridax
