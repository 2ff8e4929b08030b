/*
 * Tests the data-fetch main window and its progress window against a fake JV-Link, recording hosts
 * and a recording view. The Progress fixture wires a ProgressWindow to a MainWindow owner, which
 * holds the download count and the dialog result. Form_Load must run before any Timer1_Timer tick,
 * and each tick takes the next scripted status from the fake. The table-driven test checks the
 * tick on which the window closes, its label, any failure message and the dialog result. Other
 * tests cover cancel, the headless shower, the settings button's return codes and the market-sale
 * line count.
 */
#include <gtest/gtest.h>

#include "datafetch/main_window_steps.h"
#include "datafetch/progress_window_steps.h"
#include "tests/datafetch/fake_jvlink.h"
#include "tests/datafetch/test_windows.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax::datafetch {
namespace {

using testing::FakeJVLink;
using testing::RecordingProgressView;

// Members are built in declaration order, so this order matters: owner takes jv and the shower,
// and window takes owner, host and view, which must already exist.
struct Progress {
  FakeJVLink jv;
  // Only MainWindow's constructor needs this shower; these tests drive the ProgressWindow
  // directly.
  testing::ScriptedProgressShower unused;
  MainWindow owner{jv, unused};
  RecordingHost host;
  RecordingProgressView view;
  ProgressWindow window{owner, host, view};
};

TEST(ProgressWindowTest, LoadSetsTheBarThenStartsTheTimer) {
  Progress p;
  p.owner.SetDownloadCount(12);
  p.window.Form_Load();
  // Load sets the bar's range and value before it enables the timer, and it makes no call on the
  // link, as the empty log shows.
  EXPECT_EQ(p.view.events,
            (std::vector<std::string>{"Max=12", "Min=0", "Value=0", "Interval=10", "Timer=on"}));
  EXPECT_TRUE(p.jv.log().empty());
}

struct TickCase {
  std::string name;
  std::int32_t downloadCount;
  std::vector<std::int32_t> statuses;
  // The tick on which the view closed, counted from 1.
  int closedAfterTick;  // 0: stays open
  std::string label;
  std::vector<std::string> messages;
};

void PrintTo(const TickCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgressTickTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(ProgressTickTest, Ticks) {
  const TickCase& c = GetParam();
  Progress p;
  p.jv.opens = {};
  p.jv.statuses = c.statuses;
  p.owner.SetDownloadCount(c.downloadCount);
  // A non-zero starting result lets the test tell whether completion overwrote it with 0 or left
  // it at 7.
  p.owner.SetDialogResult(7);
  p.window.Form_Load();
  int closedAt = 0;
  // Runs one tick per scripted status and stops at the first tick that closes the view, so
  // closedAt holds that tick.
  for (std::size_t t = 1; t <= c.statuses.size() && !p.view.closed; ++t) {
    p.window.Timer1_Timer();
    if (p.view.closed) closedAt = static_cast<int>(t);
  }
  EXPECT_EQ(closedAt, c.closedAfterTick);
  EXPECT_EQ(p.view.label, c.label);
  EXPECT_EQ(p.host.messages(), c.messages);
  if (c.messages.empty()) {
    // Completion sets the result; an open window leaves it alone.
    EXPECT_EQ(p.owner.DialogResult(), closedAt ? 0 : 7);
  } else {
    EXPECT_EQ(p.owner.DialogResult(), 7);
    EXPECT_FALSE(p.view.timerEnabled);
    // The timer stops before the message, so it is shown once.
    const auto& e = p.view.events;
    // "Close" must be the event directly after "Timer=off".
    EXPECT_EQ(std::find(e.begin(), e.end(), "Timer=off") + 1,
              std::find(e.begin(), e.end(), "Close"));
  }
  EXPECT_TRUE(p.host.Status().empty());
}

// Closing needs the status to equal the count exactly. With statuses 2, 4, 5 against a count of 3
// the window never matches, so it stays open showing "5 / 3". A negative status closes the window,
// and the label keeps the last good "1 / 5". A count of 40000 shows that values above 32767 are
// handled.
INSTANTIATE_TEST_SUITE_P(
    , ProgressTickTest,
    ::testing::Values(
        TickCase{"FirstTickComplete", 12, {12}, 1, "12 / 12", {}},
        TickCase{"RisesToTheCount", 3, {0, 1, 1, 3}, 4, "3 / 3", {}},
        TickCase{"OvershootNeverCloses", 3, {2, 4, 5}, 0, "5 / 3", {}},
        TickCase{"BeyondSixteenBits", 40000, {32767, 40000}, 2, "40000 / 40000", {}},
        TickCase{
            "FailureClosesWithItsCode", 5, {1, -502}, 2, "1 / 5", {"ダウンロード失敗。RC=-502"}}),
    [](const auto& info) { return info.param.name; });

TEST(ProgressWindowTest, ValueGoesToTheBarUnclamped) {
  Progress p;
  p.jv.statuses = {9};
  p.owner.SetDownloadCount(3);
  p.window.Form_Load();
  p.window.Timer1_Timer();
  // The tick sets the bar's value first and the label last; 9 goes to a bar whose maximum is 3.
  EXPECT_EQ(p.view.events.back(), "Label=9 / 3");
  EXPECT_EQ(p.view.events[p.view.events.size() - 2], "Value=9");
}

// Cancel calls JVCancel on the link, sets the owner's result to -1 and closes, whatever the result
// was before.
TEST(ProgressWindowTest, CancelStopsTheDownloadAndSaysSo) {
  Progress p;
  p.owner.SetDialogResult(0);
  p.window.Command1_Click();
  EXPECT_EQ(p.jv.log(), std::vector<std::string>{"JVCancel"});
  EXPECT_EQ(p.owner.DialogResult(), -1);
  EXPECT_TRUE(p.view.closed);
}

// Each status costs one 10 ms wait, so five statuses give five waits. The repeated 1 prints once,
// because only a changed label is printed, which leaves four prints.
TEST(ProgressWindowTest, HeadlessWindowPrintsEachNewLabel) {
  FakeJVLink jv;
  jv.statuses = {0, 1, 1, 2, 3};
  std::vector<std::string> printed;
  std::vector<std::chrono::milliseconds> waits;
  HeadlessProgressShower shower([&](std::string_view label) { printed.emplace_back(label); },
                                [&](std::chrono::milliseconds d) { waits.push_back(d); });
  MainWindow owner(jv, shower);
  owner.SetDownloadCount(3);
  RecordingHost host;
  shower.ShowModal(owner, host);
  EXPECT_EQ(printed, (std::vector<std::string>{"0 / 3", "1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(5, std::chrono::milliseconds(10)));
  EXPECT_EQ(owner.DialogResult(), 0);
}

// JVSetUIProperties is called once for each code. Only -1 gives the message and kFailed; 0 and -2
// both give kOk.
TEST(SettingsButtonTest, OnlyMinusOneIsAFailure) {
  for (const std::int32_t rc : {0, -1, -2}) {
    FakeJVLink jv;
    jv.uiResult = rc;
    testing::ScriptedProgressShower progress;
    MainWindow window(jv, progress);
    testing::StatusHistoryHost host;
    const StepResult result = window.Command1_Click(host);
    EXPECT_EQ(jv.log(), std::vector<std::string>{"JVSetUIProperties"});
    if (rc == -1) {
      EXPECT_EQ(host.messages(),
                std::vector<std::string>{"エラーのためJV-Linkの設定に失敗しました。"});
      EXPECT_EQ(result, StepResult::kFailed);
    } else {
      EXPECT_TRUE(host.messages().empty()) << rc;
      EXPECT_EQ(result, StepResult::kOk);
    }
    EXPECT_TRUE(host.statusHistory().empty());
  }
}

// Command3 counts the lines of the HS file. A missing file or an empty file gives 0, and both
// leave the host, its status and the link untouched.
TEST(MarketSaleCheckTest, CountsLinesAndShowsNothing) {
  testing::TempDrive drive;
  FakeJVLink jv;
  testing::ScriptedProgressShower progress;
  MainWindow window(jv, progress);
  testing::StatusHistoryHost host;
  const auto file = drive.data() / "HS20190101.dat";
  // With the "HS" prefix, each full line is 200 characters before its CR LF.
  const std::string line(198, 'x');

  EXPECT_EQ(window.Command3_Click(host), StepResult::kOk);  // missing file
  EXPECT_EQ(window.HsLineCount(), 0);
  testing::WriteFile(
      file, "HS" + line + "\r\nHS" + line + "\r\nHS" + line.substr(0, 189) + "7654321\r\n");
  window.Command3_Click(host);
  EXPECT_EQ(window.HsLineCount(), 3);
  // Each line is parsed without its CR LF.
  EXPECT_EQ(window.ParsedMarketSale().Text(records::hs::SalePrice), "xxx7654321");
  EXPECT_EQ(window.ParsedMarketSale().Text(records::hs::LineEnd), "");
  testing::WriteFile(file, "");
  window.Command3_Click(host);
  EXPECT_EQ(window.HsLineCount(), 0);

  EXPECT_TRUE(host.messages().empty());
  EXPECT_TRUE(host.statusHistory().empty());
  EXPECT_TRUE(jv.log().empty());
}

}  // namespace
}  // namespace meridax::datafetch
