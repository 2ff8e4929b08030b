// The copy a file overwritten in place starts from.

#include "platform/commit/commit_copy.h"

#include <fcntl.h>

#include <string>

#include "platform/commit/commit_calls.h"
#include "platform/commit/commit_io.h"

namespace meridax::staging {

// A missing file (ENOENT) is no failure: in_ stays empty, so Stands() is false. Any other open
// failure throws through Fail, naming `from`.
FileCopy::FileCopy(int dir, const char* name, const std::filesystem::path& from) : from_(from) {
  sys::Opened in = sys::OpenAt(dir, name, O_RDONLY);
  if (!in && in.error != ENOENT) Fail("複写できません", from, in.error);
  in_ = std::move(in.fd);
}

void FileCopy::Into(Fd out, const std::filesystem::path& target) {
  bool inKernel = true;
  std::string buffer;
  for (;;) {
    std::size_t n = 0;
    int error = 0;
    if (inKernel) {
      // Copying starts inside the kernel, asking for up to 1 GiB per call. If the call is refused
      // (cross-device, unsupported or invalid here), the loop switches for good to reads and
      // writes through a 1 MiB buffer and repeats the step.
      error = sys::CopyFileRange(in_.get(), out.get(), std::size_t{1} << 30, n);
      if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        inKernel = false;
        buffer.resize(1 << 20);
        continue;
      }
    } else {
      error = sys::Read(in_.get(), buffer.data(), buffer.size(), n);
      if (n > 0) WriteAll(out.get(), std::string_view(buffer.data(), n), target, "複写できません");
    }
    if (error == EISDIR) break;  // a folder: no content of a file to keep
    if (error != 0) Fail("複写できません", from_, error);
    // A count of zero with no error is the end of the source.
    if (n == 0) break;
  }
  // Closing is checked too, and its failure is reported against the target.
  if (const int error = sys::Close(out); error != 0) Fail("書き込めません", target, error);
}

}  // namespace meridax::staging
