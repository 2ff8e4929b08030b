#include "platform/window/qt/program_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commit/staged_files.h"
#include "platform/files/io_error.h"
#include "platform/window/qt/widget_host.h"

namespace meridax {

QString MissingQtTexts::translate(const char* context, const char* sourceText,
                                  const char* /*disambiguation*/, int /*n*/) const {
  struct Text {
    std::string_view context;
    std::string_view source;
    const char* japanese;
  };
  static constexpr Text kTexts[] = {
      {"QAbstractFileIconProvider", "Folder", "フォルダ"},
      {"QAbstractFileIconProvider", "Drive", "ドライブ"},
      {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
      {"QAbstractFileIconProvider", "Unknown", "不明"},
  };
  if (!context || !sourceText) return {};
  for (const Text& t : kTexts) {
    if (t.context == context && t.source == sourceText) return QString::fromUtf8(t.japanese);
  }
  return {};  // left to the catalogue
}

namespace {

// A folder of ours for this user alone.
bool IsPrivateFolder(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    return false;
  }
  return (st.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

std::string& MadeRuntimeFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void EnsureRuntimeFolder() {
  if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) return;
  const char* tmp = std::getenv("TMPDIR");
  std::error_code ec;
  // Qt takes only an absolute runtime folder.
  std::filesystem::path base = std::filesystem::absolute(tmp && *tmp ? tmp : "/tmp", ec);
  if (ec) base = "/tmp";
  const std::string name = "runtime-" + std::to_string(static_cast<unsigned long>(geteuid()));
  std::string folder = (base / name).string();
  ::mkdir(folder.c_str(), 0700);
  if (!IsPrivateFolder(folder)) {
    // Someone else took the usual name first: a folder of a name nobody can foresee instead,
    // removed again when the program ends.
    std::string pattern = folder + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    folder = pattern;
    if (MadeRuntimeFolder().empty()) {
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(MadeRuntimeFolder(), ignored);
      });
    } else {
      std::error_code ignored;
      std::filesystem::remove_all(MadeRuntimeFolder(), ignored);
    }
    MadeRuntimeFolder() = folder;
  }
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The line a program with windows ends with when it has no display.
std::string NoDisplayLine(std::string_view program, std::string_view why) {
  return std::string(program) + ": ディスプレイがないのでウィンドウを出せません (" +
         std::string(why) + ")。どのステップも meridax-run で画面なしに実行できます";
}

std::string& StartingProgram() {
  static std::string program;
  return program;
}

QtMessageHandler& QtsHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

// While the application is made, a display that is named but cannot be reached (a DISPLAY
// of no server) makes Qt end the program with an abort and advice to reinstall it: its
// warning before names the cause, our line says what to do instead, with our status.
void StartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n",
                 NoDisplayLine(StartingProgram(), "Qt がディスプレイを開けません").c_str());
    std::_Exit(kNoDisplayStatus);
  }
  if (QtsHandler()) {
    QtsHandler()(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
}

}  // namespace

std::optional<std::string> MissingDisplay(int argc, char** argv) {
  std::string platform, from = "QT_QPA_PLATFORM";
  if (const char* set = std::getenv("QT_QPA_PLATFORM")) platform = set;
  bool displayArgument = false;
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view arg = argv[i];
    // Qt reads "--platform" as "-platform".
    if (arg.starts_with("--")) arg.remove_prefix(1);
    if (arg == "-platform") {
      platform = argv[i + 1];
      from = "-platform ";
    }
    displayArgument = displayArgument || arg == "-display";
  }
  const bool x11 = displayArgument || IsSet("DISPLAY");
  const bool wayland = IsSet("WAYLAND_DISPLAY");
  if (platform.empty()) {
    if (x11 || wayland) return std::nullopt;
    return "DISPLAY も WAYLAND_DISPLAY もありません";
  }
  // Qt tries the platforms of a list in turn, each name perhaps with options after a colon.
  std::vector<std::string> missing;
  for (std::size_t start = 0; start <= platform.size();) {
    const std::size_t end = std::min(platform.find(';', start), platform.size());
    const std::string_view entry = std::string_view(platform).substr(start, end - start);
    start = end + 1;
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name.empty()) continue;
    if (name.starts_with("xcb")) {
      if (x11) return std::nullopt;
      missing.push_back("DISPLAY");
    } else if (name.starts_with("wayland")) {
      // A client without WAYLAND_DISPLAY connects to the compositor's usual socket.
      const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      std::error_code ec;
      if (wayland || (runtime && *runtime &&
                      std::filesystem::exists(std::filesystem::path(runtime) / "wayland-0", ec))) {
        return std::nullopt;
      }
      missing.push_back("WAYLAND_DISPLAY");
    } else {
      return std::nullopt;  // offscreen, minimal, vnc, the framebuffer: no display server
    }
  }
  if (missing.empty()) return std::nullopt;  // left to Qt
  std::string why = from + (from.ends_with(' ') ? "" : "=") + platform + " で ";
  for (std::size_t i = 0; i < missing.size(); ++i) why += (i > 0 ? " も " : "") + missing[i];
  return why + (missing.size() == 1 ? " がありません" : " もありません");
}

std::optional<int> AnswerBeforeQtStarts(std::string_view program, std::string_view about, int argc,
                                        char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "-h" && arg != "--help") continue;
    std::cout << "usage: " << program << " [Qt options]\n"
              << about
              << "It needs a display: DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM naming a\n"
                 "platform without one (offscreen); meridax-run runs every step without one.\n"
                 "It takes no argument but Qt's own options (-platform, -style, ...).\n"
                 "Drive C: is $MERIDAX_DRIVE_C, else $HOME/drive_c.\n"
                 "Exit status: 0 when the window is closed, "
              << kNoDisplayStatus
              << " without a display, 2 for an argument\n"
                 "that is not Qt's, 1 when it cannot start.\n"
              << std::flush;
    if (std::cout) return 0;
    std::cerr << program << ": 標準出力に書き込めません\n";
    return 1;
  }
  if (const auto why = MissingDisplay(argc, argv)) {
    std::cerr << NoDisplayLine(program, *why) << std::endl;
    return kNoDisplayStatus;
  }
  return std::nullopt;
}

std::optional<int> RefuseArgumentsLeft(std::string_view program, int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  std::cerr << program << ": unknown argument " << argv[1] << " (usage: " << program
            << " [Qt options]; -h says more)" << std::endl;
  return 2;
}

QtProgram::Environment::Environment(const char* program) {
  EnsureRuntimeFolder();
  // Qt's own widget dialogs everywhere: a desktop's native folder browser would speak the
  // desktop's language and ignore the cursor the program sets.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  StartingProgram() = std::filesystem::path(program ? program : "").filename().string();
  QtsHandler() = qInstallMessageHandler(StartMessages);
}

QtProgram::QtProgram(int& argc, char** argv)
    : environment_(argc > 0 ? argv[0] : nullptr), app_(argc, argv) {
  qInstallMessageHandler(QtsHandler());
  if (!InstallJapaneseQtTexts(catalogue_, missing_)) {
    std::fprintf(stderr, "Qt の日本語の翻訳がありません (%s): 標準のボタンは英語で出ます\n",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath).toLocal8Bit().constData());
  }
}

bool InstallJapaneseQtTexts(QTranslator& catalogue, MissingQtTexts& missing) {
  // "qt" names the catalogue of every Qt module installed, qtbase among them.
  const bool loaded = catalogue.load(QLocale(QLocale::Japanese, QLocale::Japan), "qt", "_",
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                      QCoreApplication::installTranslator(&catalogue);
  // Installed last, so asked first.
  QCoreApplication::installTranslator(&missing);
  return loaded;
}

void FinishInterruptedCommitsAtStart() {
  try {
    CompleteInterruptedCommits();
  } catch (const IoError& e) {
    WidgetStepHost(nullptr, nullptr).ShowMessage(std::string("起動 エラー: ") + e.what());
  }
}

}  // namespace meridax
