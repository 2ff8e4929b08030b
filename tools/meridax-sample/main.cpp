// Writes a sample racing world as the data service's folder:
//   meridax-sample [--out DIR] [--earlier DATA] --size small|year|realistic|half --seed N
//                  [--no-hazards] [--expected PATH]
//   meridax-sample --drive DRIVE --size ... --seed N [--no-hazards]
//   meridax-sample --drive DRIVE --check | --is-sample | --mark | --road-begin LIST
//                  | --road-end LIST
// Beside the service folder (DIR-expected unless --expected says otherwise) it writes the
// raw record files that a correct download of the folder produces. With --earlier it
// writes into the data folder DATA what comes from outside the system: the earlier
// generation "20180101" and the OPTION1N tables. At least one of --out and --earlier. It
// replaces or removes only the files a sample world wrote there, which it lists in
// meridax-sample-files.txt of the data and the expected folder and, for the service folder,
// meridax-sample-service-files.txt of the expected folder. --drive DRIVE generates into drive
// C: DRIVE (JVDATA, JVDATA-expected and MERIDAXPROJECT) once the whole drive is found to be
// new, empty or a sample drive (sample_drive.h), marking or clearing it first; --check only
// decides, --is-sample says whether its mark counts (whatever else stands there), --mark marks, and
// --road-begin/--road-end around a run of the road record what it wrote there. -h or --help prints
// the usage on standard output.

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/sample/sample_drive.h"
#include "tools/sample/service.h"
#include "tools/sample/written_files.h"

namespace {

constexpr const char* kUsage =
    "usage: meridax-sample [--out DIR] [--earlier DATA] --size small|year|realistic|half "
    "--seed N [--no-hazards] [--expected PATH]\n"
    "       meridax-sample --drive DRIVE --size small|year|realistic|half --seed N [--no-hazards]\n"
    "       meridax-sample --drive DRIVE --check | --is-sample | --mark | --road-begin LIST\n"
    "                      | --road-end LIST\n"
    "Writes a sample racing world as the data service's folder DIR, with the raw record files\n"
    "a correct download of it gives in DIR-expected (or PATH), and with --earlier the earlier\n"
    "generation and the OPTION1N tables into the data folder DATA; at least one of --out and\n"
    "--earlier. It replaces or removes only files that a sample world wrote there.\n"
    "--drive DRIVE: the world goes into drive C: DRIVE (its JVDATA and MERIDAXPROJECT), only\n"
    "when the drive is new, its JVDATA, JVDATA-expected and MERIDAXPROJECT hold no file, or it\n"
    "is a sample drive (MERIDAX-SAMPLE-DRIVE.txt) holding only what a world and the road wrote,\n"
    "and its stand-in's settings (JVSTANDIN/settings.txt), if any, leave the service folder at\n"
    "C:\\JVDATA\\; a new drive is marked, a sample drive's road files removed. --check says\n"
    "\"new drive\" or \"sample drive\" and writes nothing; --is-sample says \"sample drive\"\n"
    "where the drive's mark counts, else \"not a sample drive\" and why, whatever else stands\n"
    "there; --mark marks a new drive; --road-begin LIST and --road-end LIST, around a run of\n"
    "the road, record the files it added to a sample drive.\n"
    "Exit status: 0, 1 when something cannot be written, 2 for a wrong argument or when a\n"
    "file that no sample world wrote stands where the world goes, or a drive is refused\n"
    "(nothing is then written).\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

// What stopped the run, said; its exit status: 2 where nothing was written (a drive or files
// refused), 1 else.
int Stopped(const std::exception& e, int status) {
  std::cerr << "meridax-sample: " << e.what() << '\n';
  return status;
}

// --check, --is-sample, --mark, --road-begin or --road-end on a drive.
int ActOnDrive(const std::filesystem::path& drive, const std::string& act,
               const std::filesystem::path& list) {
  using namespace meridax::sample;
  try {
    if (act == "--road-begin") {
      BeginRoad(drive, list);
    } else if (act == "--road-end") {
      EndRoad(drive, list);
    } else if (act == "--is-sample") {
      // Whether the road may treat the data folder as the world's and its own (and so fit
      // over its tables), not whether a world may be generated here.
      const DriveState state = LookAtDrive(drive, false);
      std::cout << (state.sample ? "sample drive" : "not a sample drive");
      if (!state.sample && !state.markUntaken.empty()) {
        std::cout << ": its " << kMarkName << " does not count (" << state.markUntaken << ')';
      }
      std::cout << std::endl;
    } else {
      DriveState state = LookAtDrive(drive);
      RequireWorldDrive(drive, state);
      if (act == "--mark") {
        if (!state.sample) PrepareWorldDrive(drive, state, std::cout);
      } else {
        std::cout << (state.sample ? "sample drive" : "new drive") << std::endl;
      }
    }
  } catch (const DriveRefused& e) {
    return Stopped(e, 2);
  } catch (const std::exception& e) {
    return Stopped(e, 1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace meridax::sample;
  Options options;
  bool haveSize = false, haveSeed = false;
  std::filesystem::path drive, roadList;
  std::string driveAct;  // --check, --is-sample, --mark, --road-begin or --road-end
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--out" || arg == "--expected" || arg == "--earlier" || arg == "--size" ||
        arg == "--seed" || arg == "--drive" || arg == "--road-begin" || arg == "--road-end") {
      const char* v = value();
      if (!v) {
        std::cerr << "meridax-sample: " << arg << " needs a value\n";
        return Usage();
      }
      // An empty folder would quietly stand for no folder or the default one.
      if (*v == '\0') {
        std::cerr << "meridax-sample: the value of " << arg << " is empty\n";
        return Usage();
      }
      if (arg == "--out") options.out = v;
      if (arg == "--earlier") options.earlier = v;
      if (arg == "--expected") options.expected = v;
      if (arg == "--drive") drive = v;
      if (arg == "--road-begin" || arg == "--road-end") {
        if (!driveAct.empty()) return Usage();
        driveAct = arg;
        roadList = v;
      }
      if (arg == "--size") {
        const auto size = SizeNamed(v);
        if (!size) {
          std::cerr << "meridax-sample: unknown size " << v << '\n';
          return Usage();
        }
        options.size = *size;
        haveSize = true;
      }
      if (arg == "--seed") {
        char* end = nullptr;
        errno = 0;
        options.seed = std::strtoull(v, &end, 10);
        // Digits alone: strtoull skips leading blanks and negates after a minus, and too
        // large a number would quietly become another seed.
        const std::string_view digits(v);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos || *end != '\0' ||
            errno == ERANGE) {
          std::cerr
              << "meridax-sample: the seed is a whole number from 0 to 18446744073709551615, not "
              << v << '\n';
          return Usage();
        }
        haveSeed = true;
      }
    } else if (arg == "--check" || arg == "--is-sample" || arg == "--mark") {
      if (!driveAct.empty()) return Usage();
      driveAct = arg;
    } else if (arg == "--no-hazards") {
      options.hazards = Hazards::None();
    } else if (arg == "-h" || arg == "--help") {
      if (std::cout << kUsage << std::flush) return 0;
      std::cerr << "meridax-sample: 標準出力に書き込めません\n";
      return 1;
    } else {
      std::cerr << "meridax-sample: unknown argument " << arg << '\n';
      return Usage();
    }
  }
  if (!drive.empty()) {
    // The drive names the folders; the acts on it alone take no world.
    if (!options.out.empty() || !options.earlier.empty() || !options.expected.empty()) {
      std::cerr << "meridax-sample: --drive names the folders itself\n";
      return Usage();
    }
    if (!driveAct.empty()) {
      if (haveSize || haveSeed) return Usage();
      return ActOnDrive(drive, driveAct, roadList);
    }
    options.out = drive / "JVDATA";
    options.earlier = drive / "MERIDAXPROJECT";
  } else if (!driveAct.empty()) {
    std::cerr << "meridax-sample: " << driveAct << " needs --drive\n";
    return Usage();
  }
  if ((options.out.empty() && options.earlier.empty()) || !haveSize || !haveSeed) return Usage();

  const auto start = std::chrono::steady_clock::now();
  if (options.size != Size::kSmall) {
    options.progress = [start](const std::string& step) {
      const double s =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::cerr << "meridax-sample: " << step << " (" << static_cast<int>(s * 10) / 10.0 << " s)"
                << std::endl;
    };
  }
  try {
    if (!drive.empty()) {
      DriveState state = LookAtDrive(drive);
      RequireWorldDrive(drive, state);
      PrepareWorldDrive(drive, state, std::cout);
    }
    const Summary summary = Generate(options);
    errno = 0;
    if (!(std::cout << summary.Line(options) << std::endl)) {
      const int err = errno;
      std::cerr << "meridax-sample: the world was written, but its summary cannot be written to "
                   "standard output";
      if (err != 0) std::cerr << " (" << std::strerror(err) << ')';
      std::cerr << '\n';
      return 1;
    }
  } catch (const ForeignFiles& e) {
    return Stopped(e, 2);
  } catch (const DriveRefused& e) {
    return Stopped(e, 2);
  } catch (const std::exception& e) {
    return Stopped(e, 1);
  }
  return 0;
}
