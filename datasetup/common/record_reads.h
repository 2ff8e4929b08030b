#pragma once

// A step reads a record file as the host's random-access open does: a file that does not stand
// reads as empty and stays behind, empty. The read itself makes nothing (RecordMap opens
// read-only); the file left behind is the step's output, made empty by its commit.

#include <filesystem>

#include "platform/commit/staged_files.h"
#include "platform/formats/record_map.h"

namespace meridax {

// Has `outputs`' commit make the file `read` found missing, empty. A file the step staged
// before keeps what the step wrote there.
void MakeIfMissing(StagedFiles& outputs, const RecordMap& read);

// The same for a file the step opens without reading it: made where nothing stands under its
// name in its folder; a missing folder makes nothing.
void MakeIfMissing(StagedFiles& outputs, const std::filesystem::path& file);

}  // namespace meridax
