/*
 * Creates a uniquely named folder under the system temporary directory, optionally with the data
 * folder and its sub-folders, and points the drive root at it. The destructor removes the whole
 * tree. The file helpers read and write whole files in binary and list a tree's files with their
 * bytes, for comparisons.
 */
#include "tests/support/temp_drive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/files/drive.h"

namespace meridax::testing {

const char* const kDataSubfolders[12] = {
    "OPTION1N", "HAHAHAN",  "HAHA",         "HAHAN",          "SHUBOBA",        "SHUBOBAN",
    "KYOSOBA",  "KYOSOBAN", "UMAGOTOSETUP", "UMAGOTOEXSETUP", "KISHUGOTOSETUP", "KISHUFUKUSHO"};

TempDrive::TempDrive(bool withDataFolders) {
  std::string pattern = (std::filesystem::temp_directory_path() / "meridax-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so `pattern` then holds the created folder's name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  if (withDataFolders) {
    std::filesystem::create_directories(data());
    for (const char* sub : kDataSubfolders) std::filesystem::create_directories(data() / sub);
  }
  // This runs after the folders exist; each new TempDrive passes its own root here.
  SetDriveRoot(root_);
}

TempDrive::~TempDrive() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(root_, ec);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The check comes after the write, so a path that cannot be opened and a short write both throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::uint64_t> FileLength(const std::filesystem::path& path) {
  struct stat st {};
  // A missing path and a non-regular file, such as a folder, both give no value.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      // Keys are relative paths such as KYOSOBA/D.dat. Folders give no entry, so empty folders do
      // not show.
      out[std::filesystem::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    }
  }
  return out;
}

}  // namespace meridax::testing
