// datafetch: downloads the setup data of the racing data service into the raw record
// files of C:\MERIDAXPROJECT\. Without a display it says so and ends at once
// (kNoDisplayStatus); an argument that is not Qt's is refused.

#include <iostream>

#include "datafetch/qt/main_window_widget.h"
#include "platform/files/io_error.h"
#include "platform/window/qt/program_start.h"

int main(int argc, char** argv) try {
  if (const auto status = meridax::AnswerBeforeQtStarts(
          "datafetch",
          "The download program: its main window downloads the setup data of the racing data\n"
          "service into the raw record files of C:\\MERIDAXPROJECT\\.\n",
          argc, argv)) {
    return *status;
  }
  meridax::QtProgram program(argc, argv);
  if (const auto status = meridax::RefuseArgumentsLeft("datafetch", argc, argv)) return *status;
  meridax::FinishInterruptedCommitsAtStart();
  meridax::datafetch::MainWindowWidget window;
  window.show();
  return program.app().exec();
} catch (...) {
  // The last resort: every handler reports its own failures.
  std::cerr << "datafetch: " << meridax::CurrentFailureText() << '\n';
  return 1;
}
