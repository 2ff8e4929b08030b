#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commit/data_folder_lock.h"

namespace meridax {

// What a step needs of its window, so that steps run with or without a display.
// Texts are UTF-8: they are what reaches the screen. It shows the waits of the step's holds of
// the data folder (WaitDisplay).
class StepHost : public WaitDisplay {
 public:
  // Replaces the window's status text (its text box `Text1`).
  virtual void SetStatus(std::string_view text) = 0;
  virtual std::string Status() const = 0;
  // A status that says why a step failed. A window with a display shows it whole in a
  // message box as well: its status box shows only the start of a long text.
  virtual void SetFailureStatus(std::string_view text) { SetStatus(text); }
  // A wait for another program, said until WaitOver; a window then shows again what it
  // showed before the wait.
  void ShowWait(std::string_view text) override { SetStatus(text); }
  // A message box with an OK button; returns when it is closed.
  virtual void ShowMessage(std::string_view text) = 0;
  // Lets the message loop run once, so the window repaints during a long step.
  void ProcessEvents() override = 0;
};

// A host without a display: keeps the status and the messages, and hands every text it is
// given to an optional sink (the headless runner prints them).
class RecordingHost : public StepHost {
 public:
  using Sink = std::function<void(std::string_view kind, std::string_view text)>;
  explicit RecordingHost(Sink sink = {}) : sink_(std::move(sink)) {}

  void SetStatus(std::string_view text) override;
  std::string Status() const override { return status_; }
  void ShowMessage(std::string_view text) override;
  void ProcessEvents() override { ++eventPumps_; }

  const std::vector<std::string>& messages() const { return messages_; }
  int eventPumps() const { return eventPumps_; }

 private:
  Sink sink_;
  std::string status_;
  std::vector<std::string> messages_;
  int eventPumps_ = 0;
};

// How a step ended, for callers that need more than the status text.
enum class StepResult { kOk, kFailed };

}  // namespace meridax
