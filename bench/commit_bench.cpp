// Times a commit of six files as steps make it (the files written, then StagedFiles::Commit:
// three syncfs calls), and beside it the two ways of bringing the same files to the disk
// before their journal: one syncfs of the file system, or each file's own fdatasync with its
// folder's fsync. Run it on the disk to be measured:
//   commit_bench DIR [commits] [bytes per file]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_arguments.h"
#include "platform/commit/staged_files.h"
#include "platform/files/drive.h"
#include "platform/formats/text_file.h"

namespace {

constexpr const char* kUsage =
    "usage: commit_bench DIR [commits] [bytes per file]\n"
    "Times a commit of six files as steps make it, and beside it one syncfs against each\n"
    "file's fdatasync, in a folder DIR/commit-bench.XXXXXX of its own (removed at the end) on\n"
    "the disk to be measured; 50 commits of 65536 bytes a file unless given.\n";

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const meridax::bench::Arguments args(argc, argv, kUsage, 3);
  if (!args.Given(0)) args.Refuse("no folder DIR to measure in");
  const auto commits = static_cast<int>(args.Number(1, 50, 1, 1000000, "the number of commits"));
  const auto bytes =
      static_cast<std::size_t>(args.Number(2, 64 * 1024, 0, 1 << 30, "the bytes per file"));
  // A folder of its own: whatever DIR holds already stays untouched.
  std::string pattern = (std::filesystem::absolute(args.At(0)) / "commit-bench.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    return 1;
  }
  const std::filesystem::path root = pattern;
  const std::filesystem::path data = root / "MERIDAXPROJECT";
  std::filesystem::create_directories(data / "KYOSOBA");
  meridax::SetDriveRoot(root);
  std::vector<std::filesystem::path> targets;
  for (int i = 0; i < 6; ++i) {
    targets.push_back((i % 2 ? data / "KYOSOBA" : data) / ("T" + std::to_string(i) + ".dat"));
  }
  const std::string content(bytes, 'x');

  // As steps commit: write the six temporaries, then Commit().
  Clock::duration total{};
  for (int c = 0; c < commits; ++c) {
    const auto start = Clock::now();
    meridax::StagedFiles staged;
    for (const auto& target : targets) {
      meridax::TextWriter(staged.Stage(target), meridax::TextWriter::Mode::kOutput).Raw(content);
    }
    staged.Commit();
    total += Clock::now() - start;
  }
  std::printf("six-file commit, as steps make it:           %8.3f ms\n", Ms(total) / commits);

  // The same files written and brought to the disk both ways, without the commit around them.
  for (const bool perFile : {false, true}) {
    Clock::duration sum{};
    for (int c = 0; c < commits; ++c) {
      std::vector<std::filesystem::path> written;
      for (const auto& target : targets) {
        written.push_back(target.string() + ".w");
        Write(written.back(), content);
      }
      const auto start = Clock::now();
      if (perFile) {
        for (const auto& path : written) {
          const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
          ::fdatasync(fd);
          ::close(fd);
        }
        for (const auto& folder : {data, data / "KYOSOBA"}) {
          const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          ::fsync(fd);
          ::close(fd);
        }
      } else {
        const int fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::syncfs(fd);
        ::close(fd);
      }
      sum += Clock::now() - start;
      for (const auto& path : written) std::filesystem::remove(path);
    }
    std::printf("six files to disk, %-26s %8.3f ms\n",
                perFile ? "each fdatasync + folders:" : "one syncfs:", Ms(sum) / commits);
  }
  std::filesystem::remove_all(root);
  return 0;
}
