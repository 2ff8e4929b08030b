#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/step_host.h"
#include "platform/window/window.h"

namespace meridax::testing {

// Runs a control's click procedure as its window does: Text1 holds what `host` shows,
// and the window's failure rule applies. The control must have a click procedure.
StepResult Click(const WindowSpec& layout, WindowSteps& steps, std::string_view control,
                 StepHost& host);

// A host without a display that also keeps every status it was given, in order.
class StatusHistoryHost : public RecordingHost {
 public:
  using RecordingHost::RecordingHost;
  void SetStatus(std::string_view text) override {
    RecordingHost::SetStatus(text);
    history_.emplace_back(text);
  }
  const std::vector<std::string>& statusHistory() const { return history_; }

 private:
  std::vector<std::string> history_;
};

}  // namespace meridax::testing
