/*
 * Thin wrappers that turn each kernel call's negative-result-and-errno convention into one
 * returned errno (0 on success), so callers compare an int instead of reading errno after the
 * fact. Opens hand back the descriptor and that errno together in Opened. Fail is the single point
 * where such numbers become a thrown IoError for the user.
 */
#include "platform/commit/commit_calls.h"

#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/io_error.h"

namespace meridax::staging {

namespace sys {

namespace {

// errno is read only when the call reported failure by a negative result; after a success errno
// may still hold an older value, so success must map to 0 here.
int Why(long result) {
  return result < 0 ? errno : 0;
}

}  // namespace

Opened OpenAt(int dir, const char* name, int flags, mode_t mode) {
  Opened opened;
  // O_CLOEXEC is always OR'd in, so no descriptor opened here is inherited by a program started
  // with exec.
  opened.fd = Fd(Retried([&] { return ::openat(dir, name, flags | O_CLOEXEC, mode); }));
  if (!opened.fd) opened.error = errno;
  return opened;
}

int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  // Plain renameat is used when no flags are asked for, so an ordinary rename does not depend on
  // renameat2 being available.
  return Why(flags == 0 ? ::renameat(fromDir, from, toDir, to)
                        : ::renameat2(fromDir, from, toDir, to, flags));
}

int LinkAt(int fromDir, const char* from, int toDir, const char* to, int flags) {
  return Why(::linkat(fromDir, from, toDir, to, flags));
}

int UnlinkAt(int dir, const char* name, int flags) {
  return Why(::unlinkat(dir, name, flags));
}

int MknodAt(int dir, const char* name, mode_t mode) {
  return Why(::mknodat(dir, name, mode, 0));
}

int StatxAt(int dir, const char* name, int flags, unsigned mask, struct statx& st) {
  return Why(::statx(dir, name, flags, mask, &st));
}

int FStat(int fd, struct stat& st) {
  return Why(::fstat(fd, &st));
}

int AccessAt(int dir, const char* name, int mode) {
  return Why(::faccessat(dir, name, mode, 0));
}

int FStatAt(int dir, const char* name, struct stat& st, int flags) {
  return Why(::fstatat(dir, name, &st, flags));
}

int Flock(int fd, int operation) {
  return Why(Retried([&] { return ::flock(fd, operation); }));
}

int Close(Fd& fd) {
  return fd.Close() == 0 ? 0 : errno;
}

int SyncFs(int fd) {
  return Why(::syncfs(fd));
}

int FSync(int fd) {
  return Why(Retried([&] { return ::fsync(fd); }));
}

int Read(int fd, void* buffer, std::size_t size, std::size_t& done) {
  const ssize_t n = Retried([&] { return ::read(fd, buffer, size); });
  // On failure done is 0, so a caller never counts bytes from a failed call; a short read or write
  // returns a partial count with error 0.
  done = n < 0 ? 0 : static_cast<std::size_t>(n);
  return Why(n);
}

int Write(int fd, const void* bytes, std::size_t size, std::size_t& done) {
  const ssize_t n = Retried([&] { return ::write(fd, bytes, size); });
  done = n < 0 ? 0 : static_cast<std::size_t>(n);
  return Why(n);
}

int SeekToStart(int fd) {
  return Why(::lseek(fd, 0, SEEK_SET));
}

Opened OpenAt2(int dir, const char* path, std::uint64_t flags, std::uint64_t resolve) {
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = resolve;
  Opened opened;
  // openat2 is reached through syscall with the size of open_how; a kernel without it gives
  // ENOSYS, which OpenBeneath answers by opening one component at a time.
  const long fd = Retried([&] { return ::syscall(SYS_openat2, dir, path, &how, sizeof how); });
  opened.fd = Fd(static_cast<int>(fd));
  if (fd < 0) opened.error = errno;
  return opened;
}

int NameToHandleAt(int dir, const char* name, struct file_handle& handle, int& mount, int flags) {
  return Why(::name_to_handle_at(dir, name, &handle, &mount, flags));
}

int FGetXattr(int fd, const char* attribute, void* value, std::size_t capacity, std::size_t& size) {
  // Called with capacity 0, fgetxattr copies nothing and returns the attribute's length, which
  // then lands in size.
  const ssize_t n = ::fgetxattr(fd, attribute, value, capacity);
  size = n < 0 ? 0 : static_cast<std::size_t>(n);
  return Why(n);
}

int FSetXattr(int fd, const char* attribute, const void* value, std::size_t size, int flags) {
  return Why(::fsetxattr(fd, attribute, value, size, flags));
}

int CopyFileRange(int in, int out, std::size_t most, std::size_t& done) {
  // Null offsets make the copy read and advance both descriptors' own file positions, so repeated
  // calls continue where the last one stopped until done is 0.
  const ssize_t n = Retried([&] { return ::copy_file_range(in, nullptr, out, nullptr, most, 0); });
  done = n < 0 ? 0 : static_cast<std::size_t>(n);
  return Why(n);
}

}  // namespace sys

void Fail(const char* failure, const std::filesystem::path& named, int error) {
  throw IoError(failure, named, error);
}

void Fail(const char* failure, const std::filesystem::path& named, int error,
          std::string_view note) {
  // The inner IoError carries what failed, the name and the errno; the outer one puts note after
  // what that one says.
  throw IoError(IoError(failure, named, error), note);
}

}  // namespace meridax::staging
