/*
 * Implements the fake window's steps and its layout. Each step changes the grid and list fields of
 * FakeSteps and counts its calls, so a test can read back what the framework ran. kFakeWindow ties
 * the control table to these procedures and to Form_Load.
 */
#include "tests/support/fake_window.h"

#include "platform/files/drive.h"
#include "platform/files/io_error.h"

namespace meridax::testing {

void FakeSteps::Form_Load(StepHost& host) {
  ++loads;
  // These two fixed entries can be selected before any click. The second is index 1.
  list.AddItem("2016100001EX.dat");
  list.AddItem("2016100002EX.dat");
  // The trailing blank survives into the grid file written after a run, which a test compares byte
  // for byte.
  grid.SetTextMatrix(0, 0, "項目 ");
  if (duringLoad) duringLoad(host);
}

StepResult FakeSteps::Command1_Click(StepHost& host) {
  ++clicks;
  grid.SetTextMatrix(1, 1, text1);
  // `option` is the number of the chosen option button: Option2 gives "2", and none chosen gives
  // "0".
  grid.SetTextMatrix(1, 2, std::to_string(option));
  // Entry names count clicks, so "entry 1" exists only after the first Command1 click.
  list.AddItem("entry " + std::to_string(clicks));
  host.SetStatus("終わり");
  return StepResult::kOk;
}

std::string FakeSteps::Command2_Click(StepHost& host) {
  if (beforeFailing) beforeFailing(host);
  grid.SetTextMatrix(3, 1, "before the failure");
  // The grid is written before the throw, so a test sees that a failing step's earlier work stays.
  throw IoError("フォルダがありません", DataPath("NOSUCH"));
}

void FakeSteps::Command3_Click(StepHost& host) {
  if (during) during(host);
}

void FakeSteps::List1_Click(StepHost& /*host*/) {
  ++listClicks;
  grid.SetTextMatrix(2, 1, list.SelectedText());
}

namespace {

using enum ControlKind;
// Command9 has no procedure and names FormFAKE as the window it opens. Option1 to Option3 name
// Frame1. The grid's last two numbers give its 4 rows and 3 columns, as the written grid file
// shows.
constexpr ControlSpec kControls[] = {
    {"Command1", kButton, "計算", {120, 120, 1200, 480}, Procedure<&FakeSteps::Command1_Click>},
    {"Command2",
     kButton,
     "失敗",
     {120, 720, 1200, 480},
     Procedure<&FakeSteps::Command2_Click>,
     true},
    {"Command3", kButton, "待つ", {120, 1320, 1200, 480}, Procedure<&FakeSteps::Command3_Click>},
    {"Command9", kButton, "開く", {120, 1920, 1200, 480}, nullptr, false, "FormFAKE"},
    {"Frame1", kFrame, "コース選択", {1500, 120, 1800, 1500}},
    {"Option1", kOptionButton, "芝", {120, 300, 1500, 300}, nullptr, false, {}, "Frame1"},
    {"Option2", kOptionButton, "ダート", {120, 660, 1500, 300}, nullptr, false, {}, "Frame1"},
    {"Option3", kOptionButton, "障害", {120, 1020, 1500, 300}, nullptr, false, {}, "Frame1"},
    {"Label1", kLabel, "期間", {3450, 120, 900, 300}},
    {"Text1", kTextBox, "Text1", {3450, 480, 2400, 360}},
    {"List1", kListBox, "", {120, 2580, 3000, 1500}, Procedure<&FakeSteps::List1_Click>},
    {"FakeFG", kGrid, "", {3450, 960, 3000, 3120}, nullptr, false, {}, {}, 4, 3},
};

}  // namespace

const WindowSpec kFakeWindow{"FormFAKE",
                             "FAKE窓",
                             6600,
                             4200,
                             Create<FakeSteps>,
                             kControls,
                             Procedure<&FakeSteps::Form_Load>};

}  // namespace meridax::testing
