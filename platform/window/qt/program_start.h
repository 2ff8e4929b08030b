#pragma once

#include <QApplication>
#include <QTranslator>
#include <optional>
#include <string>
#include <string_view>

namespace meridax {

// The exit status of a program with windows that finds no display to show them on.
inline constexpr int kNoDisplayStatus = 3;

// Why Qt would find no display for the windows, from the environment and a "-platform"
// or "-display" argument: no DISPLAY nor WAYLAND_DISPLAY, or a platform asked for whose
// display is not there. Nothing when one is there or the platform needs none (offscreen,
// as the tests use).
std::optional<std::string> MissingDisplay(int argc, char** argv);

// What a program with windows does before Qt starts: -h or --help prints its usage, `about`
// (its first lines) and what every such program needs, on standard output (status 0);
// without a display it says in one line that it needs one and that meridax-run runs every
// step without one (kNoDisplayStatus). Nothing when the program is to start.
std::optional<int> AnswerBeforeQtStarts(std::string_view program, std::string_view about, int argc,
                                        char** argv);

// What a program with windows does once Qt has taken its own options ("-platform", "-style"):
// an argument left over is none of the program's, which takes none; it is refused in one line
// on standard error that names it (status 2) rather than passed over. Nothing when none is
// left.
std::optional<int> RefuseArgumentsLeft(std::string_view program, int argc, char** argv);

// Japanese for the few of Qt's texts its Japanese catalogue lacks (the folder browser's
// type column: "Folder").
class MissingQtTexts : public QTranslator {
 public:
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }
};

// The start of a program with windows, shared by both programs and the widget tests: the
// environment Qt expects, then the application with Qt's own dialogs and standard buttons
// in Japanese, as the windows are, whatever language the system is set to.
class QtProgram {
 public:
  QtProgram(int& argc, char** argv);
  QtProgram(const QtProgram&) = delete;
  QtProgram& operator=(const QtProgram&) = delete;

  QApplication& app() { return app_; }

 private:
  // Runs before the application is made.
  struct Environment {
    explicit Environment(const char* program);
  };

  Environment environment_;
  QApplication app_;
  QTranslator catalogue_;
  MissingQtTexts missing_;
};

// Loads the Japanese translations of Qt's own texts ("キャンセル", the folder browser's
// labels) from Qt's translations folder into `catalogue` and installs it, with `missing`
// over it; false when the catalogue is not installed (scripts/setup-deps.sh installs it).
bool InstallJapaneseQtTexts(QTranslator& catalogue, MissingQtTexts& missing);

// Qt warns on every start where the session has no runtime folder (a console login, a
// container, CI), then uses <temp>/runtime-<user>. Naming such a folder ourselves, private
// to this user as Qt requires, spares the warning. Where another user has that name first,
// a private folder of an unforeseeable name serves instead, for as long as the program runs.
void EnsureRuntimeFolder();

// A commit that an ended process left half done is finished before a window reads the data
// folder; a failure is shown and the program opens all the same (the steps try again and
// report what still fails).
void FinishInterruptedCommitsAtStart();

}  // namespace meridax
