#pragma once

// A file the generator writes whole under a temporary name and renames over the old one on
// Close(), so another name of the old file (a user's hard link, a backup) keeps its bytes.

#include <filesystem>

#include "platform/files/file_ops.h"
#include "platform/formats/text_file.h"
#include "tools/sample/written_files.h"

namespace meridax::sample {

class WholeFile {
 public:
  explicit WholeFile(const std::filesystem::path& path)
      : replacement_(path), out_(replacement_.temp(), TextWriter::Mode::kOutput) {}
  TextWriter& out() { return out_; }
  void Close() {
    out_.Close();
    replacement_.Commit();
    NoteWritten(replacement_.target());
  }

 private:
  FileReplacement replacement_;
  TextWriter out_;
};

}  // namespace meridax::sample
