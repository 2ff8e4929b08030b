// Fits the weight tables of one course kind from its categorisation in the data folder and
// writes them under OPTION1N, where the category window loads them:
//   meridax-weights [--drive DIR] turf|dirt|jump
// Prints per speed kind the runs used, the ridge chosen by 5-fold cross-validation, and R²
// and the root-mean-square error in sample and held out, then, before it writes them, the
// tables it replaces. Exits 1 when the inputs are
// missing, inconsistent or without a run to use (nothing is written then) or standard output
// cannot be written, 2 for a wrong argument; -h or --help prints the usage on standard output.

#include <iostream>
#include <optional>
#include <string>

#include "platform/files/drive.h"
#include "platform/files/io_error.h"
#include "tools/meridax-weights/weight_tables.h"

namespace {

constexpr const char* kUsage =
    "usage: meridax-weights [--drive DIR] turf|dirt|jump\n"
    "Fits the weight tables of a course kind from what its categorisation (芝カテゴリー化,\n"
    "ダカテゴリー化 or 障カテゴリー化) left in C:\\MERIDAXPROJECT\\ and writes them to\n"
    "C:\\MERIDAXPROJECT\\OPTION1N\\, replacing the kind's six tables there and keeping no\n"
    "copy: QA1<K>TotalData201901N2025.dat, <K>ItemCategory201901N2025.dat,\n"
    "<K>ItemCategoryCount201901N2025.dat and QA1<K>AgariWeightData201901N2025.dat with its\n"
    "Pace and Soha ones (<K> Siba, Dirt or Shog); it names them before it writes them.\n"
    "--drive DIR is drive C: (default $MERIDAX_DRIVE_C, else $HOME/drive_c). Exit status: 0\n"
    "when the tables were written, 1 when an input is missing or wrong or holds no run to use\n"
    "(nothing is written) or standard output cannot be written, 2 for a wrong argument.\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

std::optional<meridax::CourseKind> KindNamed(const std::string& name) {
  using meridax::CourseKind;
  if (name == "turf") return CourseKind::kTurf;
  if (name == "dirt") return CourseKind::kDirt;
  if (name == "jump") return CourseKind::kJump;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) try {
  std::optional<meridax::CourseKind> kind;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--drive") {
      if (i + 1 >= argc) {
        std::cerr << "meridax-weights: --drive needs a value\n";
        return Usage();
      }
      // An empty folder would quietly stand for the default drive.
      if (*argv[++i] == '\0') {
        std::cerr << "meridax-weights: the value of --drive is empty\n";
        return Usage();
      }
      meridax::SetDriveRoot(argv[i]);
    } else if (arg == "-h" || arg == "--help") {
      if (std::cout << kUsage << std::flush) return 0;
      std::cerr << "meridax-weights: 標準出力に書き込めません\n";
      return 1;
    } else if (!kind && KindNamed(arg)) {
      kind = KindNamed(arg);
    } else {
      std::cerr << "meridax-weights: unknown argument " << arg << '\n';
      return Usage();
    }
  }
  if (!kind) return Usage();
  return meridax::RunWeights(*kind, std::cout, std::cerr);
} catch (...) {
  // RunWeights reports its own failures: the last resort of the arguments.
  std::cerr << "meridax-weights: " << meridax::CurrentFailureText() << '\n';
  return 1;
}
