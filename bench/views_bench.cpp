// The grid and list views over their models at the sizes of the category and run-history
// windows: filling, showing and scrolling, and the memory it takes.
//   views_bench [entries]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_arguments.h"
#include "platform/window/qt/model_views.h"
#include "platform/window/qt/program_start.h"

namespace {

constexpr const char* kUsage =
    "usage: views_bench [entries]\n"
    "Times filling, showing and scrolling the category window's grid and a list of that many\n"
    "entries (200000 unless given), and the memory they take; offscreen unless\n"
    "QT_QPA_PLATFORM says otherwise.\n";

// Wall-clock seconds on the steady clock since `since`.
double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads the VmRSS line of /proc/self/status, whose number is in kB. atol skips the spaces after
// "VmRSS:" and stops at " kB". It gives 0 where that file or line is absent.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Read before the toolkit, which would take some arguments as its own.
  const meridax::bench::Arguments args(argc, argv, kUsage, 1);
  // Accepts 1 to 100000000 entries and defaults to 200000.
  const long entries =
      static_cast<long>(args.Number(0, 200000, 1, 100000000, "the number of entries"));
  // Offscreen is set only when the variable is unset or empty, so a platform given by the caller
  // is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  meridax::QtProgram program(argc, argv);

  // Memory is reported as the growth of resident size from this point, not as an absolute figure.
  const long before = ResidentKiB();
  auto start = std::chrono::steady_clock::now();
  meridax::TextGrid grid(5701, 61);
  for (int r = 0; r < grid.Rows(); ++r) {
    // Each cell holds r*100+c as text: row 3, column 7 holds "307".
    for (int c = 0; c < grid.Cols(); ++c) grid.SetTextMatrix(r, c, std::to_string(r * 100 + c));
  }
  meridax::GridView gridView(grid, nullptr);
  gridView.resize(800, 600);
  gridView.show();
  gridView.Refresh();
  // Processing pending events lets the showing and painting happen inside the timed span.
  QApplication::processEvents();
  std::printf("grid 5701 x 61: filled and shown in %.3f s, %ld KiB\n", Seconds(start),
              ResidentKiB() - before);
  start = std::chrono::steady_clock::now();
  for (int step = 0; step < 20; ++step) {
    // The scroll bar takes 20 positions from 0 to its maximum: step 19 gives maximum*19/19, and
    // step 10 gives maximum*10/19.
    gridView.verticalScrollBar()->setValue(gridView.verticalScrollBar()->maximum() * step / 19);
    QApplication::processEvents();
  }
  std::printf("grid: 20 scrolls in %.3f s\n", Seconds(start));

  // The list's memory is measured from its own baseline, after the grid, which stays alive.
  const long listBefore = ResidentKiB();
  start = std::chrono::steady_clock::now();
  meridax::ListModel list;
  meridax::ListBoxView listView(list, nullptr);
  listView.resize(300, 600);
  listView.show();
  // Entry names run from "2016100000EX.dat" upward by one.
  for (long i = 0; i < entries; ++i) list.AddItem(std::to_string(2016100000 + i) + "EX.dat");
  listView.Refresh();
  QApplication::processEvents();
  std::printf("list of %ld entries: filled and shown in %.3f s, %ld KiB\n", entries, Seconds(start),
              ResidentKiB() - listBefore);
  start = std::chrono::steady_clock::now();
  // Selects the last entry by index, entries-1.
  list.SetSelected(entries - 1);
  listView.Refresh();
  listView.scrollToBottom();
  QApplication::processEvents();
  std::printf("list: selecting and showing the last entry in %.3f s\n", Seconds(start));
}
