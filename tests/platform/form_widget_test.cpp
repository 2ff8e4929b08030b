// A window built from its control table, over the small fake window.
#include "platform/window/qt/form_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/commit/data_folder_lock.h"
#include "platform/files/io_error.h"
#include "platform/window/qt/widget_host.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_window.h"
#include "tests/support/message_answers.h"
#include "tests/support/temp_drive.h"

namespace meridax {
namespace {

using testing::FakeSteps;
using testing::kFakeWindow;

WindowRegistry FakeRegistry() {
  WindowRegistry r;
  r.Add(kFakeWindow);
  return r;
}

FakeSteps& Steps(FormWidget& w) {
  return static_cast<FakeSteps&>(w.steps());
}

std::string Cell(const GridView& grid, int row, int col) {
  return grid.Cells().data(grid.Cells().index(row, col), Qt::DisplayRole).toString().toStdString();
}

int OpenFakeWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    n += dynamic_cast<FormWidget*>(w) && w->isVisible();
  return n;
}

TEST(FormWidgetTest, ControlsStandAtTheirBoxesAndTheLoadFillsTheModels) {
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  EXPECT_EQ(window.objectName().toStdString(), "FormFAKE");
  EXPECT_EQ(window.windowTitle().toStdString(), "FAKE窓");
  EXPECT_EQ(window.size(), QSize(440, 280));
  EXPECT_EQ(window.Button("Command1")->geometry(), QRect(8, 8, 80, 32));
  // Option buttons stand inside their frame, none selected.
  auto* option2 = window.findChild<QRadioButton*>("Option2");
  ASSERT_NE(option2, nullptr);
  EXPECT_EQ(option2->parentWidget()->objectName().toStdString(), "Frame1");
  EXPECT_EQ(option2->geometry(), QRect(8, 44, 100, 20));
  EXPECT_FALSE(option2->isChecked());
  EXPECT_EQ(window.Text1()->text().toStdString(), "Text1");
  EXPECT_EQ(Steps(window).loads, 1);
  EXPECT_EQ(window.List1()->Entries().rowCount(), 2);
  EXPECT_EQ(window.Grid()->Corner()->text().toStdString(), "項目 ");
  EXPECT_EQ(window.Grid()->Cells().rowCount(), 3);     // the fixed row is the header
  EXPECT_EQ(window.Grid()->Cells().columnCount(), 2);  // and so is the fixed column
}

TEST(FormWidgetTest, InputsAreCopiedInBeforeAHandlerAndModelsShownAfterIt) {
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  window.show();
  window.Text1()->setText("201901");
  window.findChild<QRadioButton*>("Option3")->setChecked(true);
  window.Button("Command1")->click();
  EXPECT_EQ(Cell(*window.Grid(), 0, 0), "201901");
  EXPECT_EQ(Cell(*window.Grid(), 0, 1), "3");
  EXPECT_EQ(window.Text1()->text().toStdString(), "終わり");
  EXPECT_EQ(window.List1()->Entries().rowCount(), 3);

  // A click on an entry selects it, then the handler reads it.
  const QModelIndex second = window.List1()->Entries().index(1, 0);
  window.List1()->setCurrentIndex(second);
  Q_EMIT window.List1()->clicked(second);
  EXPECT_EQ(Cell(*window.Grid(), 1, 0), "2016100002EX.dat");
  EXPECT_EQ(Steps(window).list.Selected(), 1);

  // The fixed column is as wide as its ColWidth, and the cells start after it.
  Steps(window).grid.SetColWidth(0, 1200);
  window.Button("Command3")->click();
  EXPECT_EQ(window.Grid()->verticalHeader()->width(), 80);
  EXPECT_EQ(window.Grid()->viewport()->geometry().left(), window.Grid()->frameWidth() + 80);
}

// The fake window whose Text1 is an input a step reads: a running step shows in its title.
const WindowSpec& TitledFakeWindow() {
  static const WindowSpec titled = [] {
    WindowSpec w = kFakeWindow;
    w.running = RunningShownIn::kTitle;
    return w;
  }();
  return titled;
}

// A failure's status starts with the step; the message box shows it whole, the cause after
// the path readable without hovering, once the step has ended.
TEST(FormWidgetTest, AFailureIsShownInTheStatusFromItsStartAndWholeInAMessage) {
  testing::TempDrive drive;
  const WindowRegistry registry = FakeRegistry();
  for (const WindowSpec* layout : {&kFakeWindow, &TitledFakeWindow()}) {
    SCOPED_TRACE(layout == &kFakeWindow ? "a status box" : "an input box");
    FormWidget window(*layout, &registry);
    window.show();
    const testing::MessageAnswers answers;
    window.Button("Command2")->click();
    const std::string status = "失敗 エラー: フォルダがありません " +
                               (drive.data() / "NOSUCH").string() +
                               " (C:\\MERIDAXPROJECT\\NOSUCH\\)";
    EXPECT_EQ(window.Text1()->text().toStdString(), status);
    EXPECT_EQ(window.Text1()->cursorPosition(), 0);  // the start of a long status shows
    EXPECT_EQ(window.Text1()->toolTip().toStdString(), status);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.said().empty(); }, 3000));
    ASSERT_EQ(answers.said().size(), 1u);
    EXPECT_EQ(answers.said()[0].text, status);
    EXPECT_EQ(answers.said()[0].title, "FAKE窓");  // the step had ended
  }
}

// From a step's start until it writes its own status the window says which step runs, in
// Text1, or in its title where Text1 is an input; the step reads what stood in Text1, and
// one that writes no status leaves the text shown before.
TEST(FormWidgetTest, ARunningStepSaysSoUntilItWritesItsStatus) {
  const WindowRegistry registry = FakeRegistry();
  const std::string shownBefore = "RA 終わり  3870";
  const struct {
    const char* name;
    const WindowSpec& layout;
    bool typed;         // the operator typed what Text1 shows before, else a step wrote it
    bool writes;        // the step writes its status
    std::string box;    // Text1 while the step runs, before it writes
    std::string title;  // the title meanwhile
    std::string after;  // Text1 after the step
  } cases[] = {
      {"a status box, the step writes", kFakeWindow, false, true, "待つ 処理中", "FAKE窓",
       "終わり"},
      {"a status box, the step leaves it", kFakeWindow, false, false, "待つ 処理中", "FAKE窓",
       shownBefore},
      {"an input box, the step writes", TitledFakeWindow(), true, true, shownBefore,
       "待つ 処理中 - FAKE窓", "終わり"},
      {"an input box, the step leaves it", TitledFakeWindow(), true, false, shownBefore,
       "待つ 処理中 - FAKE窓", shownBefore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormWidget window(c.layout, &registry);
    window.show();
    ShowStatusText(window.Text1(), shownBefore);
    window.Text1()->setModified(c.typed);
    std::string box, title, read, written;
    Steps(window).during = [&](StepHost& host) {
      box = window.Text1()->text().toStdString();
      title = window.windowTitle().toStdString();
      read = host.Status();
      if (!c.writes) return;
      host.SetStatus("終わり");
      written = window.Text1()->text().toStdString();
    };
    window.Button("Command3")->click();
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(read, shownBefore);
    if (c.writes) {
      EXPECT_EQ(written, "終わり");
    }
    EXPECT_EQ(window.Text1()->text().toStdString(), c.after);
    EXPECT_EQ(window.Text1()->toolTip().toStdString(), c.after);
    EXPECT_EQ(window.windowTitle().toStdString(), "FAKE窓");
  }
}

// A wait for another program's commit shows where the window shows its steps' statuses; once
// it is over the window says again what it said before.
TEST(FormWidgetTest, AWaitOfAStepShowsAndThenWhatStoodBeforeIt) {
  testing::TempDrive drive;
  const WindowRegistry registry = FakeRegistry();
  for (const WindowSpec* layout : {&kFakeWindow, &TitledFakeWindow()}) {
    const bool input = layout != &kFakeWindow;
    SCOPED_TRACE(input ? "an input box" : "a status box");
    FormWidget window(*layout, &registry);
    window.show();
    window.Text1()->setText("201901");  // as the operator types it
    window.Text1()->setModified(true);
    testing::ChildProcess committer([](testing::ChildProcess& self) {
      const DataFolderCommit commit;
      self.Pause();
    });
    ASSERT_TRUE(committer.WaitUntilPaused());
    std::string shownMeanwhile;
    QTimer look;  // fires while the step waits: the wait lets the message loop run
    QObject::connect(&look, &QTimer::timeout, [&] {
      look.stop();
      shownMeanwhile = window.Text1()->text().toStdString();
      committer.Go();
    });
    look.start(0);
    std::string shownAfter;
    Steps(window).beforeFailing = [&](StepHost&) {
      shownAfter = window.Text1()->text().toStdString();
    };
    const testing::MessageAnswers answers;  // the fake step fails once it reads
    window.Button("Command2")->click();
    EXPECT_EQ(committer.Wait(), 0);
    EXPECT_EQ(shownMeanwhile, kWaitingForCommit);
    EXPECT_EQ(shownAfter, input ? "201901" : "失敗 処理中");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.said().empty(); }, 3000));
  }
}

TEST(FormWidgetTest, HoveringTheStatusShowsItWholeWhicheverWindowIsActive) {
  // Datasetup's windows stand side by side; the operator reads one's status by hovering it
  // while another is the active window.
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  FormWidget other(kFakeWindow, &registry);
  window.show();
  other.show();
  const std::string status = "失敗 エラー: フォルダがありません " + std::string(80, 'x');
  ShowStatusText(window.Text1(), status);
  for (QWidget* active : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&other)}) {
    SCOPED_TRACE(active == &window ? "hovered window active" : "another window active");
    QToolTip::hideText();
    active->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(active));
    // As the window system delivers a move: the tool tip waits for the pointer to rest.
    const QPoint over = window.Text1()->geometry().center();
    QTest::mouseMove(window.windowHandle(), over - QPoint(4, 0));
    QTest::mouseMove(window.windowHandle(), over);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text().toStdString(), status);
  }
  QToolTip::hideText();
}

TEST(FormWidgetTest, AnOpeningButtonShowsANewInstanceWithoutOwner) {
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  window.show();
  window.Button("Command9")->click();
  window.Button("Command9")->click();
  std::vector<FormWidget*> opened;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* f = dynamic_cast<FormWidget*>(w); f && f != &window && f->isVisible()) {
      opened.push_back(f);
    }
  }
  ASSERT_EQ(opened.size(), 2u);
  for (FormWidget* f : opened) {
    EXPECT_EQ(f->parentWidget(), nullptr);
    EXPECT_EQ(Steps(*f).loads, 1);  // each loaded on opening
    EXPECT_EQ(f->testAttribute(Qt::WA_DeleteOnClose), true);
    f->close();
  }
}

// A window loads before it shows: while its load waits for another program's commit, the
// window whose button opened it says so, then that the click's step runs, and shows again
// what it showed once the load is done.
TEST(FormWidgetTest, TheWaitOfAWindowsLoadShowsInTheWindowThatOpensIt) {
  testing::TempDrive drive;
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  window.show();
  window.Text1()->setText("typed");  // as the operator types it
  window.Text1()->setModified(true);
  testing::ChildProcess committer([](testing::ChildProcess& self) {
    const DataFolderCommit commit;
    self.Pause();
  });
  ASSERT_TRUE(committer.WaitUntilPaused());
  std::string shownMeanwhile;
  bool loadedMeanwhile = true;
  QTimer look;  // fires while the load waits: it lets the message loop run
  QObject::connect(&look, &QTimer::timeout, [&] {
    look.stop();
    shownMeanwhile = window.Text1()->text().toStdString();
    loadedMeanwhile = OpenFakeWindows() > 1;
    committer.Go();
  });
  look.start(0);
  std::string shownAfterTheWait;
  FakeSteps::duringLoad = [&](StepHost&) {
    shownAfterTheWait = window.Text1()->text().toStdString();
  };
  window.Button("Command9")->click();
  FakeSteps::duringLoad = nullptr;
  EXPECT_EQ(committer.Wait(), 0);
  EXPECT_EQ(shownMeanwhile, kWaitingForCommit);
  EXPECT_EQ(shownAfterTheWait, "開く 処理中");
  EXPECT_FALSE(loadedMeanwhile);
  EXPECT_EQ(OpenFakeWindows(), 2);
  EXPECT_EQ(window.Text1()->text().toStdString(), "typed");
  EXPECT_TRUE(window.Text1()->isModified());
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != &window && dynamic_cast<FormWidget*>(w) && w->isVisible()) w->close();
  }
}

// A dialog of a step lets go of the step's reading hold while the operator reads it. Should
// another program meanwhile leave a commit that cannot be finished, the hold cannot be taken
// back: the step stops there, naming the journal, instead of reading on without its hold.
TEST(FormWidgetTest, AReadingHoldThatCannotBeTakenBackAfterADialogStopsTheStep) {
  testing::TempDrive drive;
  const auto journal = drive.data() / "COMMIT.stage4242_1.journal";
  const DataFolderReading reading;
  QDialog dialog;
  QTimer::singleShot(0, &dialog, [&] {
    testing::ChildProcess other([&](testing::ChildProcess&) {
      testing::WriteFile(journal,
                         "MERIDAX COMMIT JOURNAL 2\n.stage4242_1\n");  // an earlier version's
    });
    other.Wait();
    dialog.accept();
  });
  std::string stopped = "read on";
  try {
    ExecAwaitingOperator(dialog);
  } catch (const IoError& e) {
    stopped = e.what();
  }
  EXPECT_NE(stopped.find(journal.string()), std::string::npos) << stopped;
}

// The views read the steps' grid and list up to their own end; in the sanitizer build
// (scripts/test.sh --sanitize) a view outliving them reads freed memory.
TEST(FormWidgetTest, AWindowEndsSafelyWhateverEndsFirst) {
  const WindowRegistry registry = FakeRegistry();
  const struct {
    const char* name;
    std::function<void(FormWidget&)> before;  // what happens to the shown window first
  } cases[] = {
      {"shown", [](FormWidget&) {}},
      {"the grid focused", [](FormWidget& w) { w.Grid()->setFocus(); }},
      {"the list focused", [](FormWidget& w) { w.List1()->setFocus(); }},
      {"an entry chosen",
       [](FormWidget& w) { w.List1()->setCurrentIndex(w.List1()->Entries().index(1, 0)); }},
      {"hidden", [](FormWidget& w) { w.hide(); }},
      {"controls deleted before",
       [](FormWidget& w) {
         delete w.Grid();
         delete w.List1();
         delete w.Text1();
         delete w.Control("Option2");
         w.Button("Command1")->click();  // a step still runs, shown where controls are left
         EXPECT_EQ(Steps(w).clicks, 2);
         EXPECT_EQ(w.Control("FakeFG"), nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = std::make_unique<FormWidget>(kFakeWindow, &registry);
    window->show();
    // A grid and a list with entries, the fixed column made wider: laid out anew on hiding.
    window->Button("Command1")->click();
    Steps(*window).grid.SetColWidth(0, 1200);
    window->Button("Command3")->click();
    c.before(*window);
    window.reset();
  }
  // Closed by the operator, deleted later by the event loop.
  QPointer<FormWidget> closed = new FormWidget(kFakeWindow, &registry);
  closed->setAttribute(Qt::WA_DeleteOnClose);
  closed->show();
  closed->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());
}

// Closes a window as its close box does: the window system's request, delivered when the
// message loop next runs.
void PressCloseBox(QWidget* window) {
  QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
}

// A window closed while one of its steps runs stays until the step has ended, then goes; in
// the sanitizer build a window deleted under its step reads freed memory.
TEST(FormWidgetTest, AWindowClosedWhileItsStepRunsGoesWhenTheStepHasEnded) {
  const WindowRegistry registry = FakeRegistry();
  const struct {
    const char* name;
    // Clicks a button of `window` whose step presses the window's close box and lets the
    // message loop run.
    std::function<void(FormWidget& window, const std::function<void(StepHost&)>& closing)> run;
  } cases[] = {
      {"its own step",
       [](FormWidget& window, const auto& closing) {
         Steps(window).during = closing;
         window.Button("Command3")->click();
       }},
      {"the load of the window it opens",
       [](FormWidget& window, const auto& closing) {
         FakeSteps::duringLoad = closing;
         window.Button("Command9")->click();
         FakeSteps::duringLoad = nullptr;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<FormWidget> window = new FormWidget(kFakeWindow, &registry);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    bool keptWhileRunning = false;
    bool shownWhileRunning = false;
    c.run(*window, [&](StepHost& host) {
      PressCloseBox(window);
      for (int i = 0; i < 3; ++i) host.ProcessEvents();
      keptWhileRunning = !window.isNull();
      shownWhileRunning = keptWhileRunning && window->isVisible();
    });
    EXPECT_TRUE(keptWhileRunning);
    EXPECT_TRUE(shownWhileRunning);
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
  }
  // The opened windows stay.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (dynamic_cast<FormWidget*>(w) && w->isVisible()) w->close();
  }
}

// A main window is closed as the last window of the program: the program ends, but only
// once the step has ended; meanwhile the step still asks the operator.
TEST(FormWidgetTest, TheLastWindowClosedWhileItsStepRunsEndsTheProgramAfterTheStep) {
  const WindowRegistry registry = FakeRegistry();
  for (QWidget* w : QApplication::topLevelWidgets()) ASSERT_FALSE(w->isVisible()) << w;
  FormWidget window(kFakeWindow, &registry);
  window.show();
  bool stepEnded = false;
  bool messageWaited = false;
  bool endedBeforeTheProgram = false;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      messageWaited = true;
      box->close();
    }
  });
  Steps(window).during = [&](StepHost& host) {
    PressCloseBox(&window);
    for (int i = 0; i < 3; ++i) host.ProcessEvents();
    answer.start();
    host.ShowMessage("閉じた後");
    answer.stop();
    stepEnded = true;
  };
  const QMetaObject::Connection ending = QObject::connect(
      qApp, &QGuiApplication::lastWindowClosed, [&] { endedBeforeTheProgram = stepEnded; });
  QTimer click;
  click.setSingleShot(true);
  QObject::connect(&click, &QTimer::timeout, [&] { window.Button("Command3")->click(); });
  click.start(0);
  QTimer giveUp;  // a program that never ends fails the test instead of hanging it
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  giveUp.start(10'000);
  EXPECT_EQ(QApplication::exec(), 0);
  QObject::disconnect(ending);
  EXPECT_TRUE(stepEnded);
  EXPECT_TRUE(messageWaited);
  EXPECT_TRUE(endedBeforeTheProgram);
  EXPECT_FALSE(window.isVisible());
}

// Sends a press and release on a button as the window system would, at `time`.
void ClickAt(QPushButton* button, quint64 time) {
  const QPointF at(5, 5);
  for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(button, &event);
  }
}

TEST(FormWidgetTest, ClicksMadeWhileAStepRanAreIgnoredEvenWhenDeliveredAfterIt) {
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  FormWidget other(kFakeWindow, &registry);
  window.show();
  other.show();
  bool busyCursor = false;
  bool nested = true;
  Steps(window).during = [&](StepHost&) {
    busyCursor =
        QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    // A click on any step window while the step runs does not nest.
    nested = other.Click(kFakeWindow.controls[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  const quint64 t0 = 5'000'000;
  ClickAt(window.Button("Command3"), t0);  // the step holds the program for 200 ms
  EXPECT_TRUE(busyCursor);
  EXPECT_FALSE(nested);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Steps(other).clicks, 0);

  // Made 100 ms into the step, delivered only now: ignored, in either window.
  ClickAt(window.Button("Command1"), t0 + 100);
  ClickAt(other.Button("Command1"), t0 + 100);
  EXPECT_EQ(Steps(window).clicks, 0);
  EXPECT_EQ(Steps(other).clicks, 0);
  // Made after the step ended: runs.
  ClickAt(window.Button("Command1"), t0 + 5000);
  EXPECT_EQ(Steps(window).clicks, 1);
}

TEST(FormWidgetTest, ClicksRunAgainOnceTheWindowSystemClockWrapsAround) {
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  window.show();
  // The clock counts milliseconds in 32 bits: a step ends just before it starts from 0 again.
  ClickAt(window.Button("Command1"), 0xFFFF'FFFFull - 100);
  EXPECT_EQ(Steps(window).clicks, 1);
  ClickAt(window.Button("Command1"), 50);
  EXPECT_EQ(Steps(window).clicks, 2);
  // Clicks made while a step ran are still told from those made after it.
  Steps(window).during = [](StepHost&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  ClickAt(window.Button("Command3"), 1000);
  ClickAt(window.Button("Command1"), 1100);
  EXPECT_EQ(Steps(window).clicks, 2);
  ClickAt(window.Button("Command1"), 6000);
  EXPECT_EQ(Steps(window).clicks, 3);
}

// Clicks `control` as the window system does, through its window, at `time` of the window
// system's clock: Qt itself then tells a double click from two clicks, by the system's
// interval.
void ClickThroughWindow(QWidget* control, int time) {
  QWindow* window = control->window()->windowHandle();
  const QPointF global = control->mapToGlobal(QPointF(5, 5));
  const QPointF local = window->mapFromGlobal(global);
  qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                      QEvent::MouseButtonPress, {}, time);
  QCoreApplication::processEvents();
  qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                      QEvent::MouseButtonRelease, {}, time + 1);
  QCoreApplication::processEvents();
}

// A double click on a control runs one step, also when its step ended before the second click
// came; two clicks further apart than the system's interval run two.
TEST(FormWidgetTest, ADoubleClickRunsOneStepEvenWhenItsStepEndsBeforeTheSecondClick) {
  const WindowRegistry registry = FakeRegistry();
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  const struct {
    const char* name;
    std::function<QWidget*(FormWidget&)> control;
    std::function<int(FormWidget&)> steps;  // the steps the clicks ran
  } cases[] = {
      {"a button", [](FormWidget& w) { return w.Button("Command1"); },
       [](FormWidget& w) { return Steps(w).clicks; }},
      {"an entry of the list", [](FormWidget& w) { return w.List1()->viewport(); },
       [](FormWidget& w) { return Steps(w).listClicks; }},
      {"a button that opens a window", [](FormWidget& w) { return w.Button("Command9"); },
       [](FormWidget&) { return OpenFakeWindows() - 1; }},
  };
  // Far from every time other tests give events, so that the program's estimate of the
  // window system's clock starts from these.
  static int time = 0x6000'0000;
  for (const bool doubleClick : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (doubleClick ? ", a double click" : ", two clicks"));
      FormWidget window(kFakeWindow, &registry);
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      QWidget* control = c.control(window);
      time += 1'000'000;
      QElapsedTimer first;
      first.start();
      ClickThroughWindow(control, time);
      // The second click comes after the first one's step has ended.
      const int after = static_cast<int>(first.elapsed()) + 10;
      ASSERT_LT(after, interval) << "the first click's step outlasted a double click";
      ClickThroughWindow(control, time + (doubleClick ? after : interval + after));
      EXPECT_EQ(c.steps(window), doubleClick ? 1 : 2);
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != &window && dynamic_cast<FormWidget*>(w) && w->isVisible()) w->close();
      }
    }
  }
  // A double click on a control whose click runs no step still reaches it: it selects the
  // word in the text box.
  FormWidget window(kFakeWindow, &registry);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  time += 1'000'000;
  ClickThroughWindow(window.Text1(), time);
  ClickThroughWindow(window.Text1(), time + 20);
  EXPECT_EQ(window.Text1()->selectedText().toStdString(), "Text1");
}

bool BusyCursor() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::WaitCursor;
}

TEST(FormWidgetTest, AMessageWaitsForTheOperatorWithoutTheBusyCursorWhichThenReturns) {
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  window.show();
  bool busyOverMessage = true;
  bool busyAfterMessage = false;
  Steps(window).during = [&](StepHost&) {
    QTimer::singleShot(0, [&] {
      busyOverMessage = BusyCursor();
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    WidgetStepHost(&window, window.Text1()).ShowMessage("メッセージ");
    busyAfterMessage = BusyCursor();
  };
  window.Button("Command3")->click();
  EXPECT_FALSE(busyOverMessage);
  EXPECT_TRUE(busyAfterMessage);  // the step goes on
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Shows `text` as a step's message and returns what the box showed of it: the label, as
// laid out, and the box's width against the screen's.
struct ShownMessage {
  QString text;
  bool wrapped = true;
  int labelWidth = 0, labelHeight = 0;
  int widestLine = 0;    // in the label's font
  int neededHeight = 0;  // for its text at its width
  int boxWidth = 0, screenWidth = 0;
};

ShownMessage ShowAndLook(QWidget* over, const std::string& text) {
  ShownMessage shown;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible()) return;
    look.stop();
    for (const QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;  // an icon's place
      shown.text = label->text();
      shown.wrapped = label->wordWrap();
      shown.labelWidth = label->contentsRect().width();
      shown.labelHeight = label->height();
      for (const QString& line : label->text().split('\n')) {
        shown.widestLine = std::max(shown.widestLine, label->fontMetrics().horizontalAdvance(line));
      }
      shown.neededHeight =
          shown.wrapped ? label->heightForWidth(label->width()) : label->sizeHint().height();
    }
    shown.boxWidth = box->frameGeometry().width();
    shown.screenWidth = box->screen()->availableGeometry().width();
    box->close();
  });
  look.start(10);
  WidgetStepHost(over, nullptr).ShowMessage(text);
  return shown;
}

TEST(FormWidgetTest, AMessageKeepsEachLineWholeWhereItFitsTheScreen) {
  const WindowRegistry registry = FakeRegistry();
  FormWidget window(kFakeWindow, &registry);
  window.show();
  // As the category window reports a load on an empty data folder: every line whole.
  const std::string report =
      "読み込みエラー: C:\\MERIDAXPROJECT\\KETTONUM20190101.dat がありません\n"
      "読み込みエラー: C:\\MERIDAXPROJECT\\OPTION1N\\QA1SibaTotalData201901N2025.dat がありません\n"
      "読み込みエラー: C:\\MERIDAXPROJECT\\OPTION1N\\QA1ShogTotalData201901N2025.dat がありません";
  const ShownMessage whole = ShowAndLook(&window, report);
  EXPECT_EQ(whole.text.toStdString(), report);
  EXPECT_FALSE(whole.wrapped);
  EXPECT_GE(whole.labelWidth, whole.widestLine);
  EXPECT_GE(whole.labelHeight, whole.neededHeight);
  EXPECT_LE(whole.boxWidth, whole.screenWidth);

  // Only a line wider than the screen is wrapped, within it.
  const std::string endless = "エラー: フォルダがありません C:\\" + std::string(400, 'X');
  const ShownMessage wrapped = ShowAndLook(&window, endless);
  EXPECT_TRUE(wrapped.wrapped);
  EXPECT_GE(wrapped.labelHeight, wrapped.neededHeight);
  EXPECT_LE(wrapped.boxWidth, wrapped.screenWidth);
  EXPECT_GT(wrapped.boxWidth, wrapped.screenWidth * 3 / 4);
}

// The fake window with its grid's columns fitted to their texts.
const WindowSpec& FittedFakeWindow() {
  static const std::vector<ControlSpec> controls = [] {
    std::vector<ControlSpec> c(kFakeWindow.controls.begin(), kFakeWindow.controls.end());
    for (ControlSpec& control : c) {
      if (control.kind == ControlKind::kGrid) control.widths = ColumnWidths::kFitText;
    }
    return c;
  }();
  static const WindowSpec fitted = [] {
    WindowSpec w = kFakeWindow;
    w.controls = controls;
    return w;
  }();
  return fitted;
}

// Texts wider than a column of 1000 twips, and one that fits it.
void FillWideTexts(TextGrid& grid) {
  grid.SetTextMatrix(0, 0, "芝IC");
  grid.SetTextMatrix(0, 1, "(30)前々走馬体重増減");
  grid.SetTextMatrix(0, 2, "(1)n");
  grid.SetTextMatrix(1, 0, "(128)父父父");
  grid.SetTextMatrix(1, 1, "4041999161234567");
  grid.SetTextMatrix(1, 2, "1");
  grid.SetTextMatrix(3, 2, "一二三四五六七八九十");
}

// What a tool tip over `at` of `widget` shows; empty for none.
std::string ToolTipOver(QWidget* widget, QPoint at) {
  QToolTip::hideText();  // after a moment
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

// Whether the view shows a cell, a header or a row label whole: as wide as it asks for.
bool CellWhole(GridView& grid, int row, int col) {
  return grid.sizeHintForIndex(grid.Cells().index(row, col)).width() <=
         grid.visualRect(grid.Cells().index(row, col)).width();
}
bool HeaderWhole(GridView& grid, int col) {
  return grid.horizontalHeader()->sectionSizeHint(col) <= grid.horizontalHeader()->sectionSize(col);
}

// A grid whose widths are the window's own fits each column to its header and cells once it
// has text, the fixed column to its labels and corner; one whose widths are set keeps them, and a
// text cut there shows whole in its tool tip.
TEST(FormWidgetTest, GridColumnsFitTheirTextsOrShowACutTextInItsToolTip) {
  const WindowRegistry registry = FakeRegistry();
  for (const WindowSpec* layout : {&kFakeWindow, &FittedFakeWindow()}) {
    const bool fitted = layout != &kFakeWindow;
    SCOPED_TRACE(fitted ? "fitted" : "widths set");
    FormWidget window(*layout, &registry);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Columns without text yet, as a window opens, stand as they are laid out.
    for (int col = 0; col < 2; ++col) {
      EXPECT_EQ(window.Grid()->horizontalHeader()->sectionSize(col), 1000 / 15);
    }
    Steps(window).during = [](StepHost&) {};
    FillWideTexts(Steps(window).grid);
    window.Button("Command3")->click();
    GridView& grid = *window.Grid();
    QHeaderView& header = *grid.horizontalHeader();
    const QFontMetrics labels = grid.verticalHeader()->fontMetrics();
    if (fitted) {
      for (int col = 0; col < 2; ++col) EXPECT_TRUE(HeaderWhole(grid, col)) << col;
      for (const auto& [row, col] : {std::pair{0, 0}, {0, 1}, {2, 1}}) {
        EXPECT_TRUE(CellWhole(grid, row, col)) << row << ", " << col;
      }
      EXPECT_GT(grid.verticalHeader()->width(), labels.horizontalAdvance("(128)父父父"));
      EXPECT_GT(grid.verticalHeader()->width(),
                grid.Corner()->fontMetrics().horizontalAdvance(grid.Corner()->text()));
      // A column as wide as its widest text, not wider than both of these.
      EXPECT_LT(header.sectionSize(1), header.sectionSizeHint(0));
    } else {
      for (int col = 0; col < 2; ++col) EXPECT_EQ(header.sectionSize(col), 1000 / 15);
      EXPECT_FALSE(CellWhole(grid, 0, 0));
      EXPECT_FALSE(HeaderWhole(grid, 0));
    }
    const QRect cut = grid.visualRect(grid.Cells().index(0, 0));
    const QRect fits = grid.visualRect(grid.Cells().index(0, 1));
    EXPECT_EQ(ToolTipOver(grid.viewport(), cut.center()), fitted ? "" : "4041999161234567");
    EXPECT_EQ(ToolTipOver(grid.viewport(), fits.center()), "");
    const QPoint overHeader(header.sectionViewportPosition(0) + 5, header.height() / 2);
    EXPECT_EQ(ToolTipOver(header.viewport(), overHeader), fitted ? "" : "(30)前々走馬体重増減");
    const QPoint overLabel(5, grid.verticalHeader()->sectionViewportPosition(0) + 5);
    EXPECT_EQ(ToolTipOver(grid.verticalHeader()->viewport(), overLabel),
              fitted ? "" : "(128)父父父");
    QToolTip::hideText();
  }
}

TEST(FormWidgetTest, JapaneseTextHasAFont) {
  // Without a font covering Japanese every caption and status is drawn as boxes.
  EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
      << "no font for Japanese: scripts/setup-deps.sh installs one";
}

}  // namespace
}  // namespace meridax
