// Parse-and-store throughput of the download's hot path, per record kind.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_arguments.h"
#include "records/parsers.h"

namespace {

// Also serves as the help text that the arguments reader is given.
constexpr const char* kUsage =
    "usage: records_bench [records]\n"
    "Times parsing and storing that many records of every kind (200000 unless given).\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace meridax::records;
  const meridax::bench::Arguments args(argc, argv, kUsage, 1);
  // Accepts 1 to 2147483647 records and defaults to 200000; the narrowing to long assumes long can
  // hold that range.
  const long count =
      static_cast<long>(args.Number(0, 200000, 1, 2147483647, "the number of records"));
  for (const Layout* layout : kAllLayouts) {
    ParsedRecord sample(*layout);
    for (std::size_t i = 0; i < sample.size(); ++i) {
      // Each slot is filled to its full delivered width with one digit, chosen by slot index
      // modulo 10: slot 12 gets all '2's.
      sample.SetAt(i, std::string(static_cast<std::size_t>(sample.slots()[i].deliveredWidth),
                                  static_cast<char>('0' + i % 10)));
    }
    const std::string delivered = ToDelivered(sample);
    ParsedRecord parsed(*layout);
    std::string stored;
    std::size_t check = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < count; ++n) {
      Parse(delivered, parsed);
      ToFixed(parsed, stored);
      // Adds one byte of each stored result, at position n modulo its length, and prints the sum,
      // so every iteration's output is used.
      check += static_cast<unsigned char>(stored[static_cast<std::size_t>(n) % stored.size()]);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    // The kind is printed with an explicit length, so it needs no terminating null.
    std::printf("%.*s  %5zu fields  %8.0f records/s  (%zu)\n",
                static_cast<int>(layout->kind.size()), layout->kind.data(), parsed.size(),
                static_cast<double>(count) / seconds.count(), check);
  }
}
