// The test hook run at each point of the commit protocol.

#include <mutex>
#include <utility>

#include "platform/commit/commit_hook.h"

namespace meridax::staging {

namespace {

struct HookHolder {
  std::mutex mutex;
  CommitHook hook;
};

HookHolder& TheHook() {
  static HookHolder holder;
  return holder;
}

}  // namespace

void SetCommitHook(CommitHook hook) {
  HookHolder& h = TheHook();
  std::lock_guard lock(h.mutex);
  h.hook = std::move(hook);
}

void PassCommitPoint(CommitPoint point, std::size_t index) {
  CommitHook hook;
  {
    HookHolder& h = TheHook();
    std::lock_guard lock(h.mutex);
    hook = h.hook;
  }
  if (hook) hook(point, index);
}

}  // namespace meridax::staging
