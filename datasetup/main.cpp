// datasetup: the preparation program. It starts with its main window; nothing runs until
// a button is clicked. Without a display it says so and ends at once (kNoDisplayStatus); an
// argument that is not Qt's is refused.

#include <iostream>

#include "datasetup/preparation/qt/main_window_widget.h"
#include "platform/files/io_error.h"
#include "platform/window/qt/program_start.h"

int main(int argc, char** argv) try {
  if (const auto status = meridax::AnswerBeforeQtStarts(
          "datasetup",
          "The preparation program: its main window turns the raw record files into the\n"
          "derived files of C:\\MERIDAXPROJECT\\, one button per step.\n",
          argc, argv)) {
    return *status;
  }
  meridax::QtProgram program(argc, argv);
  if (const auto status = meridax::RefuseArgumentsLeft("datasetup", argc, argv)) return *status;
  meridax::FinishInterruptedCommitsAtStart();
  meridax::FormMERIDAXPROJECTSETUP2025ZZ window;
  window.show();
  return program.app().exec();
} catch (...) {
  // The last resort: every handler reports its own failures.
  std::cerr << "datasetup: " << meridax::CurrentFailureText() << '\n';
  return 1;
}
