#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/commit/commit_points.h"
#include "platform/commit/path_for_user.h"
#include "platform/files/fd.h"

namespace meridax {

// The longest tail that a staged file's temporary or backup adds to its target's name
// (".stage", a process id, "_", a serial and ".old"), so that a name leaving room for it
// never makes a temporary past the file system's name limit.
inline constexpr std::size_t kStagedNameTailBytes = 28;

// The files a step rebuilds whole, written under temporary names beside their targets
// and put in place together by Commit() once the step has succeeded; the files a step
// removes (Remove()) go in the same commit. A step that fails before then (the object is
// destroyed uncommitted) removes its temporaries and leaves every earlier file as it was.
//
// Commit() is all or nothing, also across a killed process or a power loss, for any number
// of programs sharing the data folder; how, and why it holds, is written down in
// platform/commit/COMMIT_PROTOCOL.md. In short: every temporary must still be the file the step
// made; the new files reach the disk, then a checked journal naming them, then the targets
// are exchanged with their temporaries under the data folder's exclusive hold; the journal's
// removal ends the commit. A journal found standing by anyone who holds the folder belongs to
// a commit that was interrupted, and is finished (whole: rolled forward; cut: rolled back)
// before anything is read or replaced.
//
// Whose temporaries are whose is on record: before its first temporary, a StagedFiles
// writes an owner's record in the data folder that it holds locked until its temporaries are
// committed or gone and that lists the folders it stages in. Only files of that record's exact
// names are ever swept, and only once the record can be taken, so a living owner's files stay in
// any pid namespace, and a file that merely looks like a temporary stays as the user's.
class StagedFiles {
 public:
  StagedFiles();
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // Where to write the new content of `target`: a temporary that the first writer to open it
  // makes (OpenOutputFile), or with `keepContent` a copy of the current target made now (for
  // files overwritten in place, whose records past the new end stay); one never written
  // commits as an empty file. It must be written in place (opened, not replaced). Staging a
  // target again before Commit() returns the same temporary: emptied again, or as the step
  // left it with `keepContent`, so the last content written is what commits; a target
  // removed before is staged instead. The first file staged clears the data folder's
  // sub-folders of what ended owners left.
  std::filesystem::path Stage(const std::filesystem::path& target, bool keepContent = false);

  // Removes `target` with the next commit (nothing when it does not stand then); one staged
  // before in this step is not written after all.
  void Remove(const std::filesystem::path& target);

  // Puts every file staged since the last commit in place, and removes every file removed
  // since, or does none of it. Throws IoError.
  void Commit();

  std::size_t size() const { return targets_.size(); }
  // Whether `target` is staged to be written since the last commit.
  bool Staged(const std::filesystem::path& target) const {
    const auto it = staged_.find(target.native());
    return it != staged_.end() && it->second >= committed_ && !targets_[it->second].removal;
  }

  // The points of the commit protocol (commit_points.h), for tests.
  using Operation = CommitPoint;
  using Hook = CommitHook;
  static void SetHookForTesting(Hook hook);

  // How a target is replaced or removed; what a failure undoes.
  enum class Done : char {
    kNothing,
    kExchanged,
    kMovedIn,
    kMovedAside,
    kLinkedBackup,
    kMovedBackup
  };
  // What the commit knows of each target; shared with the writers' opens (OpenOutputFile).
  struct Target {
    std::string name;
    bool removal = false;
    bool opened = false;     // the temporary stands, made by its first writer or a copy
    bool madeEmpty = false;  // never written: made empty by the commit
    // Of the temporary, once opened: the file system's handle of it (inode and generation, so
    // that a number freed and taken again still differs), or where it has none, its inode,
    // when that was made and the random mark its writer gave it.
    std::string identity;
    Done done = Done::kNothing;
    bool replaced = false;     // for a backup kept the old way: the new file is in place
    std::uint32_t folder = 0;  // its folder's place in folders_
  };
  // A folder staged in (or the data folder), held from the first file staged there until the
  // commit ends: the commit checks that its path still leads there and then acts only through
  // this descriptor (COMMIT_PROTOCOL.md, invariant 10).
  struct Folder {
    // Opens the folder at `path` (a link the user made is followed, as the writers follow it).
    // Throws IoError where it is missing or cannot be looked into, as RequireFolder says it.
    static Folder Hold(const std::filesystem::path& path);
    // The same folder by the same descriptor, which this one keeps open.
    Folder Alias() const;
    // Whether `path` still leads to the folder held; else a stop (IoError) that names the
    // folder and says that nothing was changed.
    bool StillThere() const;
    void RequireStillThere() const;
    // Held alone, before the commit changes anything: the data folder this process holds is
    // `data`, and the paths still lead to it and to each of `folders`.
    static void RequireHeldStillThere(const Folder& data, const std::vector<Folder>& folders);

    std::filesystem::path path;  // as staged, for the check and for what a failure names
    int fd = -1;
    Fd own;  // none for an alias
    dev_t dev = 0;
    ino_t ino = 0;
  };

 private:
  friend int OpenOutputFile(const std::filesystem::path& path, int flags, std::uint64_t& size);

  // The target's entry while its temporary is still to be made by a writer.
  Target* Unwritten(std::string_view target);
  void NewSuffix();
  // The temporary's name in its folder.
  std::string TempOf(const Target& t) const;
  int FolderFd(const Target& t) const { return folders_[t.folder].fd; }
  Target& Add(const std::filesystem::path& target, bool removal);
  std::uint32_t PrepareFolder(const std::filesystem::path& target);
  void EndOwnerRecord();
  void CommitAll(std::size_t first);

  std::string suffix_;
  std::deque<Target> targets_;  // a deque: the views in staged_ stay valid
  std::unordered_map<std::string_view, std::size_t> staged_;  // target -> its place in targets_
  Folder data_;                  // the data folder, of the owner's record and the journal
  std::vector<Folder> folders_;  // on the owner's record, held until the commit ends
  std::unordered_map<std::string, std::uint32_t> folderPlaces_;  // a folder -> its place
  Fd ownerFd_;  // holds the record while this object has temporaries
  std::size_t committed_ = 0;
  // When the first file of the commit under way was staged: its new files are none older
  // (the journal says so, for a drive copied back, where no handle matches).
  std::int64_t stagedSinceNs_ = 0;
  bool journalLeft_ = false;  // a commit that could not be undone: its temporaries stay
  bool leftovers_ = false;    // what a commit replaced could not all be removed: on record
};

// Opens a file for the writers (TextWriter, RecordFile, RecordMap): open(2) with `flags`,
// O_CLOEXEC added, a file made with what the umask leaves of 0666; `size` is what the file
// holds. A staged temporary is made by its first such open, never over a file that stands
// under its name, and is known from then on by the descriptor it was made with: no call more
// than an open and a look at the file. -1 with errno on failure.
int OpenOutputFile(const std::filesystem::path& path, int flags, std::uint64_t& size);

// Names the step under way (its button's caption) in the journals of its commits, for as long
// as it lives, so that a commit that cannot be finished after a crash says which step to run
// again. Steps run one at a time on one thread.
class CommitStepName {
 public:
  explicit CommitStepName(std::string_view caption);
  ~CommitStepName();
  CommitStepName(const CommitStepName&) = delete;
  CommitStepName& operator=(const CommitStepName&) = delete;
  // "" outside any step.
  static const std::string& Current();

 private:
  std::string previous_;
};

// Finishes the commits that ended owners left half done, from the journals in the data
// folder (under its exclusive hold), then removes what every ended owner left in its
// folders. Every program calls it as it starts; a reading hold and a commit finish such
// commits by themselves. Throws IoError when a folder cannot be listed, a file cannot be put
// in place, or a journal cannot be read or tells new from old nowhere; the journal then stays
// and nothing of it is removed. Says whether it finished a commit.
bool CompleteInterruptedCommits();

}  // namespace meridax
