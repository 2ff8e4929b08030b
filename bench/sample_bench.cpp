// Time to write a sample world: the service folder and the expected raw files.
//   sample_bench [small|year|realistic]    (realistic when not given)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/bench_arguments.h"
#include "tools/sample/service.h"

namespace {

// Also serves as the help text that the arguments reader is given.
constexpr const char* kUsage =
    "usage: sample_bench [small|year|realistic]\n"
    "Times writing a sample world of that size (realistic unless given): the service folder\n"
    "and the expected raw files, in a temporary folder.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace meridax::sample;
  const meridax::bench::Arguments args(argc, argv, kUsage, 1);
  // One of the three size names, realistic when none is given.
  const std::string sizeName = args.Word(0, "realistic", {"small", "year", "realistic"}, "size");
  const auto size = SizeNamed(sizeName);
  std::string pattern = (std::filesystem::temp_directory_path() / "meridax-sample-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of `pattern` in place; the program exits with 1 if it cannot
  // create the folder.
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path root = pattern;
  Options options;
  options.size = *size;
  options.out = root / "JVDATA";
  const auto start = std::chrono::steady_clock::now();
  // Only the generation is timed; counting records and bytes happens afterwards.
  const Summary summary = Generate(options);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::size_t records = 0;
  // The summary gives a record count per kind, and these are added into one total.
  for (const auto& [kind, n] : summary.records) records += n;
  std::uintmax_t bytes = 0;
  // The bytes are those of every regular file under the temporary folder, not only the service
  // folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  // MB here is 10^6 bytes.
  std::printf("%s: %zu records, %.1f MB written in %.2f s\n", sizeName.c_str(), records,
              static_cast<double>(bytes) / 1e6, seconds.count());
  std::filesystem::remove_all(root);
  return 0;
}
