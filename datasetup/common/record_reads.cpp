#include "datasetup/common/record_reads.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files/file_ops.h"

namespace meridax {

void MakeIfMissing(StagedFiles& outputs, const RecordMap& read) {
  // Kept, not emptied: staged again, a file keeps what the step wrote in it.
  if (read.Missing()) outputs.Stage(read.path(), /*keepContent=*/true);
}

void MakeIfMissing(StagedFiles& outputs, const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 || errno != ENOENT) return;
  if (FolderExists(FolderOf(file))) outputs.Stage(file, /*keepContent=*/true);
}

}  // namespace meridax
