// Preloaded into a real program (LD_PRELOAD) to fault it at one call of its commit, as a
// kill or another program would:
//   MERIDAX_FAULT_KILL_AT_EXCHANGE=1     the process is killed at its commit's first exchange
//                                        (a rename that swaps or refuses to replace)
//   MERIDAX_FAULT_REMOVE_AT_RENAME=PATH  PATH is removed just before the first rename of a
//                                        temporary, while the rename goes on
// The three calls are defined here as the C library declares them, so its stdio header, which
// declares them too, is not included.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool removed = false;

void BeforeRename(const char* from) {
  const char* path = std::getenv("MERIDAX_FAULT_REMOVE_AT_RENAME");
  if (removed || path == nullptr || std::strstr(from, ".stage") == nullptr) return;
  removed = true;
  ::unlink(path);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  if (flags != 0 && std::getenv("MERIDAX_FAULT_KILL_AT_EXCHANGE") != nullptr)
    ::kill(::getpid(), SIGKILL);
  BeforeRename(from);
  return next(fromDir, from, toDir, to, flags);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  BeforeRename(from);
  return next(fromDir, from, toDir, to);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  BeforeRename(from);
  return next(from, to);
}
