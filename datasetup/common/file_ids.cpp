/*
 * Turns a horse id into a file name or rejects it. Ids that are empty, contain "..", control
 * bytes, DEL, a slash, a backslash or a double quote fail. Ids with bytes above 0x7F are converted
 * from CP932 to UTF-8 and fail if that conversion fails. FileNameOfId appends an ending,
 * IsSafeFileId only asks whether TextOfId accepts the id, and SkippedIdsNote reports how many ids
 * were rejected.
 */
#include "datasetup/common/file_ids.h"

#include <stdexcept>

#include "platform/commit/staged_files.h"
#include "platform/formats/cp932.h"

namespace meridax {
namespace {

constexpr std::size_t kNameLimitBytes = 255;
// Reserving room for the longest allowed ending and the staged-file tail keeps every accepted
// name, once both are added, within 255 bytes.
constexpr std::size_t kLongestIdText = kNameLimitBytes - kIdFileEndingBytes - kStagedNameTailBytes;

std::optional<std::string> TextOfId(std::string_view id) {
  if (id.empty() || id.find("..") != std::string_view::npos) return std::nullopt;
  bool ascii = true;
  for (const char ch : id) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == '"') return std::nullopt;
    if (c > 0x7F) ascii = false;
  }
  // Printable ASCII is its own UTF-8; only other ids need the converter.
  std::optional<std::string> text = ascii ? std::string(id) : Cp932ToUtf8Exact(id);
  // The limit is checked on the UTF-8 bytes, so a multi-byte CP932 id is measured after
  // conversion.
  if (!text || text->size() > kLongestIdText) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> FileNameOfId(std::string_view id, std::string_view ending) {
  // The length limit reserved only kIdFileEndingBytes for the ending, so a longer ending could
  // overrun 255 bytes and is refused.
  if (ending.size() > kIdFileEndingBytes) throw std::invalid_argument("file ending too long");
  auto name = TextOfId(id);
  if (name) name->append(ending);
  return name;
}

bool IsSafeFileId(std::string_view id) {
  return TextOfId(id).has_value();
}

std::string SkippedIdsNote(std::int64_t skipped) {
  // A count of zero adds no note at all.
  if (skipped == 0) return {};
  return " (ファイル名にできないID " + std::to_string(skipped) + "件を飛ばしました)";
}

}  // namespace meridax
