// Throughput of a whole download: the folder stand-in serving a generated service folder,
// every record routed, parsed, built and written to the raw files.
//   download_bench [records-per-kind]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_arguments.h"
#include "datafetch/main_window_steps.h"
#include "datafetch/progress_window_steps.h"
#include "platform/files/drive.h"
#include "platform/jvlink/folder_jvlink.h"
#include "records/parsers.h"

namespace {

constexpr const char* kUsage =
    "usage: download_bench [records-per-kind]\n"
    "Times a whole download of a generated service folder of that many records of every\n"
    "kind (20000 unless given) into the raw files, in a temporary folder.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace meridax;
  const bench::Arguments args(argc, argv, kUsage, 1);
  // The same count goes to every kind, so `records` ends as perKind times the number of layouts in
  // kAllLayouts.
  const long perKind =
      static_cast<long>(args.Number(0, 20000, 1, 100000000, "the number of records per kind"));
  // mkdtemp replaces the X's in place, so pattern must be a writable string; if it fails, the
  // program ends with 1 and prints nothing.
  std::string pattern = (std::filesystem::temp_directory_path() / "meridax-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path root = pattern;
  // Set before any file is read or written through the drive paths, so the download's files land
  // under this temporary root.
  SetDriveRoot(root);
  std::filesystem::create_directories(root / "MERIDAXPROJECT");
  std::filesystem::create_directories(root / "JVDATA");

  std::uint64_t bytes = 0;
  long records = 0;
  for (const records::Layout* layout : records::kAllLayouts) {
    records::ParsedRecord parsed(*layout);
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      // Every slot gets its full delivered width of one repeated digit, slot i using i mod 10:
      // slot 12 with a width of 3 becomes "222".
      parsed.SetAt(i, std::string(static_cast<std::size_t>(parsed.slots()[i].deliveredWidth),
                                  static_cast<char>('0' + i % 10)));
    }
    // These are set after the fill, so the record kind and the CR LF ending are real values rather
    // than digits.
    parsed.Set("RecordSpec", layout->kind);
    parsed.Set("LineEnd", "\r\n");
    const std::string delivered = records::ToDelivered(parsed);
    // One file per kind under JVDATA, holding the one record perKind times; bytes and records
    // tally exactly what was written.
    std::ofstream out(root / "JVDATA" / (std::string(layout->kind) + ".dat"), std::ios::binary);
    for (long n = 0; n < perKind; ++n) out << delivered;
    bytes += delivered.size() * static_cast<std::uint64_t>(perKind);
    records += perKind;
  }

  jvlink::FolderJVLink jv;
  datafetch::HeadlessProgressShower progress({});
  datafetch::MainWindow window(jv, progress);
  RecordingHost host;
  // Only the download step is timed; generating the files above is left out.
  const auto start = std::chrono::steady_clock::now();
  const StepResult result = window.Command2_Click(host);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  // MB here means 1e6 bytes; a result other than kOk adds " (failed)" to the line and makes the
  // exit status 1.
  std::printf("%ld records, %.1f MB in %.2f s: %.0f records/s, %.1f MB/s%s\n", records,
              static_cast<double>(bytes) / 1e6, seconds.count(),
              static_cast<double>(records) / seconds.count(),
              static_cast<double>(bytes) / 1e6 / seconds.count(),
              result == StepResult::kOk ? "" : " (failed)");
  std::filesystem::remove_all(root);
  return result == StepResult::kOk ? 0 : 1;
}
