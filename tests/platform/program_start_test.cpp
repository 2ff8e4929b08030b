// The programs' start: the runtime folder Qt expects, Qt's own texts in Japanese and the
// display the windows need.
#include "platform/window/qt/program_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_drive.h"

namespace meridax {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class EnvOverride {
 public:
  // The old value is copied into a string before setenv or unsetenv runs, because the pointer
  // getenv returned may not stay valid after the change. A nullopt value unsets the variable,
  // while an empty string sets it empty.
  EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Puts back the value found at construction, or unsets the variable if there was none. Overrides
  // declared in a loop body are therefore undone in reverse order at the end of each case.
  ~EnvOverride() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the override; every caller here passes a
  // string literal.
  const char* name_;
  std::optional<std::string> old_;
};

// Global because a QtMessageHandler is a plain function pointer with no context argument. Collect
// keeps only warnings and drops other message types.
std::vector<std::string> warnings;
void Collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) warnings.push_back(text.toStdString());
}

// lstat does not follow a symlink, so a link in the folder's place is not taken for the folder.
// The mask keeps the permission, setuid, setgid and sticky bits. A missing path gives 0, which
// never equals 0700.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// In each case, whether the folder is absent, open to others (0755) or already private, the test
// expects EnsureRuntimeFolder to point XDG_RUNTIME_DIR at TMPDIR/runtime-<euid> and leave that
// folder at mode 0700. Qt must then report the same folder without a warning.
TEST(ProgramStartTest, WithoutARuntimeFolderAPrivateOneIsNamedAndQtDoesNotWarn) {
  testing::TempDrive temp(false);
  const fs::path folder = temp.root() / ("runtime-" + std::to_string(geteuid()));
  struct Case {
    const char* name;
    std::optional<mode_t> existing;  // the folder as found, if there
  };
  for (const Case& c :
       {Case{"absent", std::nullopt}, Case{"open to others", 0755}, Case{"private", 0700}}) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, so each case starts with no folder before making the one
    // it describes.
    fs::remove_all(folder);
    if (c.existing) {
      fs::create_directory(folder);
      ::chmod(folder.c_str(), *c.existing);
    }
    // Declared inside the loop body, so both variables are restored at the end of each case.
    EnvOverride tmp("TMPDIR", temp.root().string());
    EnvOverride runtime("XDG_RUNTIME_DIR", std::nullopt);
    EnsureRuntimeFolder();
    ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    EXPECT_EQ(fs::path(std::getenv("XDG_RUNTIME_DIR")), folder);
    EXPECT_EQ(ModeOf(folder), 0700u);
    warnings.clear();
    // The handler is installed only around the one Qt call and then restored, so only warnings
    // from that call are collected.
    const QtMessageHandler old = qInstallMessageHandler(Collect);
    const QString location = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(old);
    EXPECT_EQ(location.toStdString(), folder.string());
    // The streamed message is evaluated only when the expectation fails, which is when the vector
    // is non-empty, so front() is never called on an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
}

// The first block checks that a value already set is left as it is, even a path the test never
// creates.
TEST(ProgramStartTest, ARuntimeFolderSetIsKeptAndAnotherUsersIsNeverTaken) {
  testing::TempDrive temp(false);
  EnvOverride tmp("TMPDIR", temp.root().string());
  {
    EnvOverride runtime("XDG_RUNTIME_DIR", "/run/user/somewhere");
    EnsureRuntimeFolder();
    EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/run/user/somewhere");
  }
  // Another user's folder of that name is not taken for ours, nor another foreseeable one.
  const fs::path folder = temp.root() / ("runtime-" + std::to_string(geteuid()));
  fs::create_directory(folder);
  // Giving a folder to another user needs privilege; without it the test skips the rest.
  if (::chown(folder.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "cannot give a folder to another user here";
  }
  EnvOverride runtime("XDG_RUNTIME_DIR", std::nullopt);
  EnsureRuntimeFolder();
  ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  const fs::path chosen = std::getenv("XDG_RUNTIME_DIR");
  // With the expected name taken by another user's folder, the test expects a new private folder
  // in the same TMPDIR whose name extends that name after a dash.
  EXPECT_EQ(chosen.parent_path(), temp.root());
  EXPECT_TRUE(chosen.filename().string().starts_with(folder.filename().string() + "-"));
  EXPECT_EQ(ModeOf(chosen), 0700u);
  warnings.clear();
  const QtMessageHandler old = qInstallMessageHandler(Collect);
  QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  qInstallMessageHandler(old);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A relative TMPDIR must yield an absolute path, resolved against the working directory at the
// time of the call.
TEST(ProgramStartTest, ARelativeTempFolderNamesAnAbsoluteRuntimeFolder) {
  testing::TempDrive temp(false);
  const fs::path cwd = fs::current_path();
  fs::current_path(temp.root());
  EnvOverride tmp("TMPDIR", "relative");
  EnvOverride runtime("XDG_RUNTIME_DIR", std::nullopt);
  fs::create_directory(temp.root() / "relative");
  EnsureRuntimeFolder();
  // The working directory is restored before any ASSERT can return early, so the process is not
  // left inside the temporary folder that TempDrive removes.
  fs::current_path(cwd);
  ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  EXPECT_EQ(fs::path(std::getenv("XDG_RUNTIME_DIR")),
            temp.root() / "relative" / ("runtime-" + std::to_string(geteuid())));
}

// Nothing loads translations in this test, so these texts come from whatever the suite's start
// installed.
TEST(ProgramStartTest, QtsOwnTextsSpeakJapanese) {
  // The suites start as the programs do, so the translations are loaded here.
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                           QDialogButtonBox::No);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル")
      << "scripts/setup-deps.sh installs Qt's translations";
  EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().toStdString(), "はい(&Y)");
  EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().toStdString(), "いいえ(&N)");
  // The folder browser's details view: a text the catalogue lacks.
  testing::TempDrive temp(false);
  // temp.root() is passed as an existing folder, so the provider reports the type of a directory.
  EXPECT_EQ(QFileIconProvider()
                .type(QFileInfo(QString::fromStdString(temp.root().string())))
                .toStdString(),
            "フォルダ");
}

// What a user of a desktop program expects: an X or Wayland display in the environment, or
// a platform asked for that needs none; a platform that needs a display names what is
// missing. The windows' programs check this before Qt starts, which would abort.
TEST(ProgramStartTest, ADisplayIsMissingOnlyWhereQtWouldFindNone) {
  // The file named wayland-0 is a regular file, not a socket, so the cases that use it expect the
  // check to look only for that name in the runtime folder.
  testing::TempDrive temp(false);
  const fs::path withSocket = temp.root() / "wayland-session";
  fs::create_directory(withSocket);
  std::ofstream(withSocket / "wayland-0").put('\n');
  // An unset optional clears the variable, while an empty string sets it empty. The "empty values"
  // case expects empty values to count as absent.
  struct Case {
    const char* what;
    std::optional<std::string> display, wayland, platform;
    std::vector<std::string> args;
    std::optional<std::string> missing;  // why none is found
    bool socket = false;                 // a compositor's usual socket in the runtime folder
  };
  // The cases expect -platform or --platform to take precedence over QT_QPA_PLATFORM, and -display
  // to name a display by itself. A ';' list is satisfied when any entry finds its display or needs
  // none. When it is not satisfied, the message names every display the list needed.
  const std::vector<Case> cases = {
      {"nothing set", {}, {}, {}, {}, "DISPLAY も WAYLAND_DISPLAY もありません"},
      {"empty values", "", "", "", {}, "DISPLAY も WAYLAND_DISPLAY もありません"},
      {"an X display", ":0", {}, {}, {}, std::nullopt},
      {"a Wayland display", {}, "wayland-1", {}, {}, std::nullopt},
      {"offscreen, as the tests run", {}, {}, "offscreen", {}, std::nullopt},
      {"offscreen with options", {}, {}, "offscreen:fontengine=freetype", {}, std::nullopt},
      {"minimal", {}, {}, "minimal", {}, std::nullopt},
      {"X asked for without a display",
       {},
       "wayland-1",
       "xcb",
       {},
       "QT_QPA_PLATFORM=xcb で DISPLAY がありません"},
      {"X asked for with one", ":1", {}, "xcb", {}, std::nullopt},
      {"Wayland asked for without a display",
       ":0",
       {},
       "wayland",
       {},
       "QT_QPA_PLATFORM=wayland で WAYLAND_DISPLAY がありません"},
      {"Wayland asked for, its usual socket there", {}, {}, "wayland", {}, std::nullopt, true},
      {"a list, none there",
       {},
       {},
       "wayland;xcb",
       {},
       "QT_QPA_PLATFORM=wayland;xcb で WAYLAND_DISPLAY も DISPLAY もありません"},
      {"a list, the second there", ":0", {}, "wayland;xcb", {}, std::nullopt},
      {"a list ending in offscreen", {}, {}, "xcb;offscreen", {}, std::nullopt},
      {"-platform over the environment", {}, {}, "xcb", {"-platform", "offscreen"}, std::nullopt},
      {"--platform as Qt reads it", ":0", {}, {}, {"--platform", "xcb"}, std::nullopt},
      {"-platform without a display",
       {},
       {},
       "offscreen",
       {"-platform", "xcb"},
       "-platform xcb で DISPLAY がありません"},
      {"-display names one", {}, {}, {}, {"-display", ":0"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvOverride display("DISPLAY", c.display);
    EnvOverride wayland("WAYLAND_DISPLAY", c.wayland);
    EnvOverride platform("QT_QPA_PLATFORM", c.platform);
    // By default the runtime folder is temp.root(), which has no wayland-0, so only the cases with
    // socket set find a compositor's socket.
    EnvOverride runtime("XDG_RUNTIME_DIR", (c.socket ? withSocket : temp.root()).string());
    // The argv pointers point into the strings in words, which stays unchanged afterwards. The
    // list ends with a null pointer, as main's argv does.
    std::vector<std::string> words = {"datasetup"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    EXPECT_EQ(MissingDisplay(static_cast<int>(words.size()), argv.data()), c.missing);
  }
}

}  // namespace
}  // namespace meridax
