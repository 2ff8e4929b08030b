/*
 * Reads and writes the settings file, a hand-editable list of key=value lines, and turns a
 * service-folder setting into a host path. LoadSettings starts from a default Settings and
 * overrides only the keys it recognises, so unknown or malformed lines change nothing.
 * SaveSettings writes both keys in CRLF lines through a FileReplacement, committing only after the
 * writer has closed.
 */
#include "platform/jvlink/settings.h"

#include <system_error>

#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "platform/files/io_error.h"
#include "platform/formats/numbers.h"
#include "platform/formats/text_file.h"

namespace meridax::jvlink {
namespace {

constexpr std::string_view kServiceFolderKey = "ServiceFolder";
constexpr std::string_view kDownloadDelayKey = "DownloadDelayMs";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Strips only spaces and tabs; an all-blank string gives an empty view, for example " \t" becomes
// "".
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ASCII case folding only: bytes outside A-Z are compared as they are.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Settings LoadSettings(const std::filesystem::path& file) {
  Settings settings;
  // A missing folder gives the defaults without trying to open the file.
  if (!FolderExists(file.parent_path())) return settings;
  LineReader in(file);
  std::string line;
  // The file is edited by hand: an editor's byte order mark, blanks around the key or the
  // value and the key's case must not turn the setting into the default silently.
  for (bool first = true; in.Next(line); first = false) {
    std::string_view text = line;
    if (first && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const std::size_t equals = text.find('=');
    // Lines without '=' are skipped. The split is at the first '=', so a value may itself contain
    // '='.
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(text.substr(0, equals));
    const std::string_view value = Trimmed(text.substr(equals + 1));
    // When a key is repeated, the last line wins.
    if (SameKey(key, kServiceFolderKey)) {
      settings.serviceFolder = value;
    } else if (SameKey(key, kDownloadDelayKey)) {
      const auto ms = ToInt32(value);
      // A negative or unparsable delay is ignored, leaving the earlier value or the default.
      if (ms && *ms >= 0) settings.downloadDelayMs = *ms;
    }
  }
  return settings;
}

void SaveSettings(const std::filesystem::path& file, const Settings& settings) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) throw IoError("フォルダを作れません", file.parent_path(), ec.value());
  FileReplacement replacement(file);
  {
    TextWriter out(replacement.temp(), TextWriter::Mode::kOutput);
    out.Raw(kServiceFolderKey).Raw("=").Raw(settings.serviceFolder).Raw("\r\n");
    // An unset delay is not written, so reloading the file gives the default again.
    if (settings.downloadDelayMs) {
      out.Raw(kDownloadDelayKey)
          .Raw("=")
          .Raw(std::to_string(*settings.downloadDelayMs))
          .Raw("\r\n");
    }
    out.Close();
  }
  replacement.Commit();
}

std::filesystem::path ServiceFolderPath(std::string_view setting) {
  // "X:" forms go through HostPath, and one it rejects gives an empty path. Of the other forms,
  // only absolute host paths starting with '/' are accepted.
  if (setting.size() >= 2 && setting[1] == ':') {
    try {
      return HostPath(setting);
    } catch (const std::invalid_argument&) {
      return {};
    }
  }
  if (!setting.empty() && setting.front() == '/') return std::filesystem::path(setting);
  return {};
}

}  // namespace meridax::jvlink
