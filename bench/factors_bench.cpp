// Time of the category window's factor item and categorisation steps against the floor of
// each: reading the files it reads and writing the files it writes, done plainly. The
// world is made here: horses with extended run files of realistic volume (the runs of the
// realistic sample world, about 145,000, over 40,000 horses), every field of a run filled
// with digits so that the routines compute rather than abandon, and dates, courses, tracks
// and times drawn as races have them.
//   factors_bench [realistic|half]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_arguments.h"
#include "datasetup/common/data_files.h"
#include "datasetup/common/extended_run_record.h"
#include "datasetup/factors/category_steps.h"
#include "platform/files/drive.h"

namespace {

constexpr const char* kUsage =
    "usage: factors_bench [realistic|half]\n"
    "Times the category window's factor item and categorisation steps of the three course\n"
    "kinds against reading and writing their files, on a world of their own of that volume\n"
    "(realistic unless given) in a temporary folder.\n";

namespace fs = std::filesystem;
namespace ex = meridax::extended_run;
using namespace meridax;

// Wall time of one call of f, measured on the steady clock so clock adjustments do not skew it.
double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// n random decimal digits, one draw each; the world fills whole run records with these, so every
// field parses as a number.
std::string Digits(std::mt19937& random, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + random() % 10));
  return s;
}

// Two digits with a leading zero, for n from 0 to 99: 7 gives "07" and 45 gives "45".
std::string Two(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// A failed open or a short write prints the path with the system error and ends the program with
// 1.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

// The buffer is sized from the file's current size, and one read must return exactly that many
// bytes; anything else ends the program with 1.
std::string ReadBytes(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
  return bytes;
}

// The floor, as the pipeline benchmark takes it: read every input whole, write every
// output's bytes to a scratch file, and sync.
double Floor(const std::vector<fs::path>& inputs, const std::vector<fs::path>& outputs,
             const fs::path& scratch) {
  // The outputs are read before the clock starts, and only their bytes are reused. A step's files
  // must therefore already exist when Floor is called, so it runs after the step it measures.
  std::vector<std::string> written;
  for (const auto& o : outputs) written.push_back(ReadBytes(o));
  return Seconds([&] {
    std::size_t sum = 0;
    // Inputs are read whole, and their sizes are added up so the reads have a visible result.
    for (const auto& i : inputs) sum += ReadBytes(i).size();
    for (std::size_t k = 0; k < written.size(); ++k) {
      // Each output's bytes go to scratch/0, scratch/1 and so on, replacing what the previous
      // floor wrote there.
      WriteBytes(scratch / std::to_string(k), written[k]);
    }
    ::sync();
    if (sum == 0) std::fprintf(stderr, "(no input)\n");
  });
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Arguments args(argc, argv, kUsage, 1);
  const std::string size = args.Word(0, "realistic", {"realistic", "half"}, "size");
  // The half world has half the horses; each horse has 1 to 6 runs, about 3.5 on average. At 40000
  // horses that makes roughly 140000 runs.
  const int horses = size == "realistic" ? 40000 : 20000;
  std::string pattern = (fs::temp_directory_path() / "meridax-factors-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  SetDriveRoot(root);
  const fs::path data = root / "MERIDAXPROJECT";
  // Both folders must exist before any run file or horse list is written into them.
  fs::create_directories(data / kOptionFolder);
  fs::create_directories(data / kExtendedRunFolder);
  fs::create_directories(root / "scratch");

  // A fixed seed, so every invocation builds the same world and timings compare across runs.
  std::mt19937 random(2019);
  std::vector<std::string> ids;
  std::vector<fs::path> runFiles;
  std::int64_t runs = 0;
  for (int h = 0; h < horses; ++h) {
    const int born = 2014 + static_cast<int>(random() % 6);
    // A ten-character id: the birth year, 2014 to 2019, followed by six random digits, such as
    // "2016" and "483920".
    const std::string id = std::to_string(born) + Digits(random, 6);
    ids.push_back(id);
    std::string file;
    const int count = 1 + static_cast<int>(random() % 6);
    // The first race comes two years after birth, in a random month; the date only moves forward
    // from here.
    int year = born + 2;
    int month = 1 + static_cast<int>(random() % 12);
    for (int j = 0; j < count; ++j) {
      // The whole record is digits, with CR LF taking the last two bytes; the Put calls below then
      // overwrite the fields whose values must look like a race.
      std::string run = Digits(random, kExtendedRunLength - 2) + "\r\n";
      const int day = 1 + static_cast<int>(random() % 28);
      // One draw in three gives 23 or 24. Otherwise, one in nine of the rest gives 51 to 59, and
      // the remainder give 10 to 22. Each test draws a fresh random number.
      const int track = static_cast<int>(random() % 3 == 0   ? 23 + random() % 2
                                         : random() % 9 == 0 ? 51 + random() % 9
                                                             : 10 + random() % 13);
      // Tracks 51 and above always run 3000; the others run 1000 to 2800 in steps of 200.
      const int distance = track >= 51 ? 3000 : 1000 + 200 * static_cast<int>(random() % 10);
      records::Put(run, ex::RaceYear, std::to_string(year));
      records::Put(run, ex::RaceMonthDay, Two(month) + Two(day));
      records::Put(run, ex::RacecourseCode, Two(1 + static_cast<int>(random() % 12)));
      records::Put(run, ex::HorseId, id);
      records::Put(run, ex::BirthYear, std::to_string(born));
      records::Put(run, ex::BirthMonth, Two(1 + static_cast<int>(random() % 12)));
      records::Put(run, ex::BirthDay, Two(1 + static_cast<int>(random() % 28)));
      records::Put(run, ex::JockeyBirthMonth, Two(1 + static_cast<int>(random() % 12)));
      records::Put(run, ex::JockeyBirthDay, Two(1 + static_cast<int>(random() % 28)));
      records::Put(run, ex::MarketStartDate, std::to_string(born + 1) + "0601");
      records::Put(run, ex::MarketEndDate, std::to_string(born + 1) + "0602");
      // A leading 1 and then 100 to 499, so a time such as "1234".
      records::Put(run, ex::FinishTime, "1" + std::to_string(100 + random() % 400));
      records::Put(run, ex::Last3FurlongTime, std::to_string(330 + random() % 60));
      // A plus sign and a zero, then 00 to 79, as in "+045".
      records::Put(run, ex::TimeBehindWinner, "+0" + Two(static_cast<int>(random() % 80)));
      records::Put(run, ex::Distance, std::to_string(distance));
      records::Put(run, ex::TrackCode, Two(track));
      file += run;
      ++runs;
      // The next run is 1 to 3 months later; passing December rolls into the next year, so month
      // 11 plus 3 becomes month 2 of year + 1.
      month += 1 + static_cast<int>(random() % 3);
      if (month > 12) {
        month -= 12;
        ++year;
      }
    }
    // The file is placed where the steps look it up for this id, and is kept among the factor
    // step's inputs.
    runFiles.push_back(*ExtendedRunFilePath(id));
    WriteBytes(runFiles.back(), file);
  }
  // Every course kind gets the same list of all horses, each id in double quotes on its own CR LF
  // line.
  for (const CourseKind kind : kCourseKinds) {
    std::string list;
    for (const auto& id : ids) list += "\"" + id + "\"\r\n";
    WriteBytes(DataPath(HorseListFileName(kind, kFactorPeriod)), list);
  }
  std::printf("%s world: %d horses, %lld runs\n", size.c_str(), horses,
              static_cast<long long>(runs));

  // Form_Load runs once on its own host before any step is clicked.
  CategorySteps window;
  RecordingHost loadHost;
  window.Form_Load(loadHost);
  // Counts the steps that take more than three times their floor; any such step makes the exit
  // status 1.
  int slow = 0;
  const auto report = [&](const char* name, double took, double floor, const std::string& status) {
    const double ratio = took / floor;
    std::printf("%-16s %6.2f s, floor %6.2f s: %5.2f times  (%s)\n", name, took, floor, ratio,
                status.c_str());
    if (ratio > 3) ++slow;
  };
  // Pairs each course kind with the controls of its factor item step and its categorisation step,
  // named as in kCategoryWindow.
  const struct {
    CourseKind kind;
    const char* factor;
    const char* categorise;
  } steps[] = {{CourseKind::kTurf, "Command2", "Command5"},
               {CourseKind::kDirt, "Command3", "Command6"},
               {CourseKind::kJump, "Command4", "Command7"}};
  // Looks the control up by name and times RunControl alone; the caption is copied before timing
  // and labels the report line.
  const auto click = [&](const char* control, StepHost& host) {
    const ControlSpec& c = *FindControl(kCategoryWindow, control);
    std::string caption(c.caption);
    return std::pair{Seconds([&] { RunControl(c, window, host); }), caption};
  };
  // Within a kind, the factor step runs first: its item file is the categorisation floor's only
  // input, and Floor must read it after it is written.
  for (const auto& s : steps) {
    RecordingHost host;
    const auto [took, factorName] = click(s.factor, host);
    const fs::path items = DataPath(FactorItemFileName(s.kind));
    // The factor floor reads every run file in the world plus this kind's horse list.
    std::vector<fs::path> inputs = runFiles;
    inputs.push_back(DataPath(HorseListFileName(s.kind, kFactorPeriod)));
    // The status line shows the host's status and the ItemRecordCount the window state holds after
    // the step.
    report(factorName.c_str(), took, Floor(inputs, {items}, root / "scratch"),
           host.Status() + ", " + std::to_string(window.state().ItemRecordCount) + " records");

    // The same host is used for both steps of a kind.
    const auto [categorised, categoriseName] = click(s.categorise, host);
    // The categorisation floor writes six files: the category, count and regression totals files,
    // and one regression data file per speed figure.
    std::vector<fs::path> outputs{DataPath(ItemCategoryFileName(s.kind)),
                                  DataPath(ItemCategoryCountFileName(s.kind)),
                                  DataPath(RegressionTotalsFileName(s.kind))};
    for (const auto figure :
         {SpeedFigureKind::kAgari, SpeedFigureKind::kPace, SpeedFigureKind::kSoha}) {
      outputs.push_back(DataPath(RegressionDataFileName(s.kind, figure)));
    }
    report(categoriseName.c_str(), categorised, Floor({items}, outputs, root / "scratch"), "");
  }
  // The temporary world is removed before the exit status is returned.
  fs::remove_all(root);
  return slow ? 1 : 0;
}
