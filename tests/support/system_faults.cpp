/*
 * Installs seccomp filters that make chosen system calls fail with a given errno, and moves a
 * process to another user. Each FailSystemCall builds a short BPF program. The program loads the
 * call number, and on a match returns the error, otherwise allows the call. Filters stack, and
 * they hold for the process and for the children it forks later.
 */
#include "tests/support/system_faults.h"

#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>

namespace meridax::testing {

namespace {

void Install(sock_filter* program, unsigned short length) {
  sock_fprog filter{length, program};
  // No-new-privs must be set first, so that a process without privileges may install a filter;
  // either failure throws.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    throw std::runtime_error("cannot filter system calls");
  }
}

constexpr __u32 Failing(int error) {
  // The error is masked to the data bits. For example, EPERM (1) gives SECCOMP_RET_ERRNO | 1.
  return SECCOMP_RET_ERRNO | (static_cast<__u32>(error) & SECCOMP_RET_DATA);
}

}  // namespace

void FailSystemCall(long number, int error) {
  // Jump offsets count the instructions skipped. On a match the program falls through to the error
  // return; otherwise it skips one to the allow.
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, Failing(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  Install(program, sizeof program / sizeof program[0]);
}

// A different call number skips the three instructions to the allow. The argument is read at
// offset args + 8 * index.
void FailSystemCall(long number, unsigned index, std::uint32_t value, int error) {
  // An int argument is the low half of its 64 bits (little-endian).
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(number), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
               static_cast<__u32>(offsetof(seccomp_data, args) + index * sizeof(__u64))),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, Failing(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  Install(program, sizeof program / sizeof program[0]);
}

void BecomeUser(uid_t uid, gid_t gid) {
  // The groups and gid change first and the uid last, since once the uid is dropped the process
  // may no longer change them.
  if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
      ::setresuid(uid, uid, uid) != 0) {
    throw std::runtime_error("cannot become another user");
  }
}

void OpenToEveryone(const std::filesystem::path& folder) {
  ::chmod(folder.c_str(), 0777);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
  }
}

}  // namespace meridax::testing
