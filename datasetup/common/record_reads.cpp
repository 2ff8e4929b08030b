#include "datasetup/common/record_reads.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files/file_ops.h"

namespace meridax {

namespace {

// Staged again, a file keeps what the step wrote in it; staged first, there is nothing to copy
// (the read found nothing), so the commit makes it empty without a look for a file to copy.
void StageMissing(StagedFiles& outputs, const std::filesystem::path& file) {
  outputs.Stage(file, /*keepContent=*/outputs.Staged(file));
}

}  // namespace

void MakeIfMissing(StagedFiles& outputs, const RecordMap& read) {
  if (read.Missing()) StageMissing(outputs, read.path());
}

void MakeIfMissing(StagedFiles& outputs, const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 || errno != ENOENT) return;
  if (FolderExists(FolderOf(file))) StageMissing(outputs, file);
}

}  // namespace meridax
