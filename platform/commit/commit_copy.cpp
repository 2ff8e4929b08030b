// The copy a file overwritten in place starts from.

#include <fcntl.h>

#include <string>

#include "platform/commit/commit_internal.h"

namespace meridax::staging {

FileCopy::FileCopy(const std::filesystem::path& from)
    : from_(from), in_(::open(from.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (!in_ && errno != ENOENT) throw IoError("複写できません", from, errno);
}

void FileCopy::Into(Fd out, const std::filesystem::path& target) {
  bool inKernel = true;
  std::string buffer;
  for (;;) {
    ssize_t n = 0;
    if (inKernel) {
      n = Retried([&] {
        return ::copy_file_range(in_.get(), nullptr, out.get(), nullptr, std::size_t{1} << 30, 0);
      });
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        inKernel = false;
        buffer.resize(1 << 20);
        continue;
      }
      if (n < 0 && errno == EISDIR) break;  // a folder: no content of a file to keep
    } else {
      n = Retried([&] { return ::read(in_.get(), buffer.data(), buffer.size()); });
      if (n < 0 && errno == EISDIR) break;
      if (n > 0) {
        WriteAll(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n)), target,
                 "複写できません");
      }
    }
    if (n < 0) throw IoError("複写できません", from_, errno);
    if (n == 0) break;
  }
  if (out.Close() != 0) throw IoError("書き込めません", target, errno);
}

}  // namespace meridax::staging
