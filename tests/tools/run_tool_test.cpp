// The headless runner's forms on a small fake window with a grid and a list.
#include "tools/meridax-run/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "platform/window/headless_windows.h"
#include "tests/support/fake_window.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

using testing::FakeSteps;
using testing::kFakeWindow;

// Steps that throw what no step should, one of each kind.
class ThrowingSteps : public WindowSteps {
 public:
  // Throws an int, which no handler names by type; the run reports it as an exception of unknown
  // kind.
  void Command1_Click(StepHost&) { throw 29; }
  // The run reports this one by its what() text, which the test expects to read std::bad_alloc.
  void Command2_Click(StepHost&) { throw std::bad_alloc(); }
};

constexpr ControlSpec kThrowingControls[] = {
    {"Command1",
     ControlKind::kButton,
     "数",
     {0, 0, 600, 300},
     Procedure<&ThrowingSteps::Command1_Click>},
    {"Command2",
     ControlKind::kButton,
     "記憶",
     {0, 300, 600, 300},
     Procedure<&ThrowingSteps::Command2_Click>,
     true},
};
const WindowSpec kThrowingWindow{"FormTHROW",           "THROW",          600, 600,
                                 Create<ThrowingSteps>, kThrowingControls};

// The fake window, its steps kept where the test can look at them once a run has opened it.
FakeSteps* opened = nullptr;
// Makes the steps through kFakeWindow's own create and keeps a raw pointer to them. The returned
// unique_ptr owns them, so `opened` is only good while that owner lives.
std::unique_ptr<WindowSteps> CreateKept(const WindowContext& context) {
  auto steps = kFakeWindow.create(context);
  opened = static_cast<FakeSteps*>(steps.get());
  return steps;
}
WindowSpec KeptFakeWindow() {
  // Reset, so that a test can check nothing was opened before its first step.
  opened = nullptr;
  // A copy that differs only in create, so the registry still sees the same name, controls and
  // load.
  WindowSpec kept = kFakeWindow;
  kept.create = CreateKept;
  return kept;
}

struct ToolRun {
  int exit;
  std::string out, err;
};

// Each call builds a fresh registry with the unchanged fake window, so runs share no steps. `out`
// and `err` collect what RunTool writes.
ToolRun RunWith(std::vector<std::string> args) {
  WindowRegistry windows;
  windows.Add(kFakeWindow);
  std::ostringstream out, err;
  const int exit = RunTool(windows, args, out, err);
  return {exit, out.str(), err.str()};
}

TEST(RunToolTest, StepsOfOneClassShareOneInstanceLoadedOnce) {
  const WindowSpec fake = KeptFakeWindow();
  WindowRegistry windows;
  windows.Add(fake);
  testing::StatusHistoryHost host;
  HeadlessWindows session(windows, host);
  EXPECT_EQ(opened, nullptr);
  // Setting Text1 opens the window, so the steps exist and Form_Load has already run.
  ASSERT_EQ(session.Run("FormFAKE.Text1=201901 期間"), HeadlessWindows::Outcome::kOk);
  ASSERT_NE(opened, nullptr);
  auto& steps = *opened;
  EXPECT_EQ(steps.loads, 1);
  EXPECT_EQ(steps.text1, "201901 期間");
  // Option2 is the second option button, so Command1 writes its number, 2.
  ASSERT_EQ(session.Run("FormFAKE.Option2"), HeadlessWindows::Outcome::kOk);
  ASSERT_EQ(session.Run("FormFAKE.Command1_Click"), HeadlessWindows::Outcome::kOk);
  EXPECT_EQ(steps.grid.TextMatrix(1, 1), "201901 期間");
  EXPECT_EQ(steps.grid.TextMatrix(1, 2), "2");
  // Text1 is also the status line: the next click reads what the step left there.
  ASSERT_EQ(session.Run("FormFAKE.Command1_Click"), HeadlessWindows::Outcome::kOk);
  EXPECT_EQ(steps.grid.TextMatrix(1, 1), "終わり");
  // Both clicks reached the one instance the first step made, so loads stays 1.
  EXPECT_EQ(steps.loads, 1);
  EXPECT_EQ(steps.clicks, 2);
  // The host got one status per click.
  EXPECT_EQ(host.statusHistory(), (std::vector<std::string>{"終わり", "終わり"}));
}

TEST(RunToolTest, ListClickSelectsAnEntryThatIsThereAtThatMoment) {
  const WindowSpec fake = KeptFakeWindow();
  WindowRegistry windows;
  windows.Add(fake);
  RecordingHost host;
  HeadlessWindows session(windows, host);
  // "entry 1" exists only after Command1 has run once, so this selection fails while the fixed
  // second entry succeeds.
  EXPECT_EQ(session.Run("FormFAKE.List1_Click=entry 1"), HeadlessWindows::Outcome::kNoSuchEntry);
  ASSERT_EQ(session.Run("FormFAKE.List1_Click=2016100002EX.dat"), HeadlessWindows::Outcome::kOk);
  ASSERT_NE(opened, nullptr);
  auto& steps = *opened;
  EXPECT_EQ(steps.grid.TextMatrix(2, 1), "2016100002EX.dat");
  // Selected() counts from 0, so the second fixed entry is 1.
  EXPECT_EQ(steps.list.Selected(), 1);
  ASSERT_EQ(session.Run("FormFAKE.Command1_Click"), HeadlessWindows::Outcome::kOk);
  ASSERT_EQ(session.Run("FormFAKE.List1_Click=entry 1"), HeadlessWindows::Outcome::kOk);
  EXPECT_EQ(steps.grid.TextMatrix(2, 1), "entry 1");

  const ToolRun r = RunWith({"FormFAKE.List1_Click=nothing", "FormFAKE.Command1_Click"});
  // A missing entry gives status 2, and the later Command1 never runs, so nothing is printed.
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.out, "");  // the run stops there
  EXPECT_NE(r.err.find("FormFAKE.List1_Click=nothing"), std::string::npos) << r.err;
}

TEST(RunToolTest, UnknownFormsFailBeforeAnythingRuns) {
  // The fake window has no step for any of these. They are a fourth option, Text2, a list click
  // without an entry, a button without a procedure, a label, the load procedure, an unknown window
  // and a bare window name.
  for (const char* step :
       {"FormFAKE.Option4", "FormFAKE.Text2=x", "FormFAKE.List1_Click", "FormFAKE.Command9_Click",
        "FormFAKE.Label1=x", "FormFAKE.Form_Load", "Nowhere.Command1_Click", "FormFAKE"}) {
    // The valid Command1 comes first, yet nothing prints, because every step is checked before any
    // runs.
    const ToolRun r = RunWith({"FormFAKE.Command1_Click", step});
    EXPECT_EQ(r.exit, 2) << step;
    EXPECT_EQ(r.out, "") << step;
    EXPECT_NE(r.err.find(std::string("unknown step ") + step), std::string::npos) << r.err;
  }
}

TEST(RunToolTest, AStepThatThrowsAnythingEndsTheRunWithItsNameAndStatusOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"FormTHROW.Command1_Click", "an exception of unknown kind"},
      {"FormTHROW.Command2_Click", "std::bad_alloc"},
  };
  WindowRegistry windows;
  windows.Add(kFakeWindow);
  windows.Add(kThrowingWindow);
  for (const auto& [step, what] : cases) {
    std::ostringstream out, err;
    // A step that throws gives status 1, against 2 for an unknown step.
    EXPECT_EQ(RunTool(windows, {step, "FormFAKE.Command1_Click"}, out, err), 1) << step;
    EXPECT_EQ(out.str(), "") << step;  // the run stops there
    EXPECT_NE(err.str().find(std::string("meridax-run: step ") + step + ": " + what),
              std::string::npos)
        << err.str();
  }
}

TEST(RunToolTest, GridsAreWrittenAfterTheRunAlsoWhenAStepFailed) {
  testing::TempDrive drive;
  const auto dir = drive.root() / "grids";
  std::filesystem::create_directories(dir);
  // Command2 writes row 3 and then fails, so the last Command1 never runs; the grid file is still
  // written.
  const ToolRun r =
      RunWith({"--drive", drive.root().string(), "--grids", dir.string(), "FormFAKE.Text1=a b ",
               "FormFAKE.Command1_Click", "FormFAKE.Command2_Click", "FormFAKE.Command1_Click"});
  EXPECT_EQ(r.exit, 1);
  // The failing step's line starts with its button caption. Its message then gives the missing
  // folder's host path and its drive-C form.
  EXPECT_EQ(r.out, "終わり\n失敗 エラー: フォルダがありません " +
                       (drive.data() / "NOSUCH").string() + " (C:\\MERIDAXPROJECT\\NOSUCH\\)\n");
  // Every row, the fixed row first, the cells of all Cols; trailing blanks kept.
  EXPECT_EQ(testing::ReadFile(dir / "FormFAKE.tsv"),
            "項目 \t\t\n"
            "\ta b \t0\n"
            "\t\t\n"
            "\tbefore the failure\t\n");

  // --list prints each runnable step with its caption. Command9, which has no procedure, is left
  // out, and List1 shows its argument as ENTRY.
  const ToolRun list = RunWith({"--list"});
  EXPECT_EQ(list.exit, 0);
  EXPECT_EQ(list.out,
            "FormFAKE.Command1_Click\t計算\n"
            "FormFAKE.Command2_Click\t失敗\n"
            "FormFAKE.Command3_Click\t待つ\n"
            "FormFAKE.List1_Click=ENTRY\t\n");
}

// A grid that cannot be written fails the run, and says why.
TEST(RunToolTest, AGridThatCannotBeWrittenSaysWhy) {
  testing::TempDrive drive;
  const auto dir = drive.root() / "grids";
  std::filesystem::create_directories(dir);
  // Writes through the link reach /dev/full and fail for lack of space, and the message gives the
  // path in both forms.
  std::filesystem::create_symlink("/dev/full", dir / "FormFAKE.tsv");
  const ToolRun r = RunWith(
      {"--drive", drive.root().string(), "--grids", dir.string(), "FormFAKE.Command1_Click"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "meridax-run: 書き込めません " + (dir / "FormFAKE.tsv").string() +
                       " (C:\\grids\\FormFAKE.tsv): ディスクがいっぱいです\n");
}

// An output whose every write fails, as standard output on a full device.
class FullOutput : public std::streambuf {
 protected:
  // Returning eof from overflow makes every write to the stream fail and set badbit.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

// Status lines that cannot be written fail the run: the step whose status was lost is the
// last one run, as a failed step is.
TEST(RunToolTest, AnOutputThatCannotBeWrittenFailsTheRun) {
  testing::TempDrive drive;
  const std::string root = drive.root().string();
  // With --drive, Command1's lost status ends the run before Command2, and the message names that
  // step. --list fails without a step name.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--drive", root, "FormFAKE.Command1_Click", "FormFAKE.Command2_Click"},
       "meridax-run: step FormFAKE.Command1_Click: 標準出力に書き込めません\n"},
      {{"--list"}, "meridax-run: 標準出力に書き込めません\n"},
  };
  WindowRegistry windows;
  windows.Add(kFakeWindow);
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args.back());
    FullOutput full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(RunTool(windows, args, out, err), 1);
    EXPECT_EQ(err.str(), message);
  }
}

}  // namespace
}  // namespace meridax
