/*
 * Forks a child that installs a commit hook and runs `step`, then waits for it. The child exits
 * with kEndedThere only when the hook meets the chosen operation and target. The parent reports
 * whether that status came back.
 */
#include "tests/support/ended_commit.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/io_error.h"

namespace meridax::testing {

namespace {
constexpr int kEndedThere = 77;
}  // namespace

bool EndProcessDuringCommit(const std::function<void()>& step, StagedFiles::Operation operation,
                            std::size_t index, std::ptrdiff_t failReplaceAt) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // The hook is set only in the child, so the parent's own commits run without it.
    StagedFiles::SetHookForTesting([=](StagedFiles::Operation op, std::size_t i) {
      // _exit ends the child at once, without unwinding or exit handlers, so the commit's files
      // stay as a kill would leave them.
      if (op == operation && i == index) ::_exit(kEndedThere);
      if (op == StagedFiles::Operation::kReplace &&
          static_cast<std::ptrdiff_t>(i) == failReplaceAt) {
        throw IoError("置き換えられません", "injected");
      }
    });
    // Whatever the step throws is swallowed, so a child that never reached the hook exits with 1,
    // which the parent reads as false.
    try {
      step();
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == kEndedThere;
}

}  // namespace meridax::testing
