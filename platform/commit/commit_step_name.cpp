// The step under way, as its commits' journals name it.

#include <algorithm>
#include <string>
#include <utility>

#include "platform/commit/commit_names.h"
#include "platform/commit/staged_files.h"

namespace meridax {

namespace {

std::string& StepName() {
  static std::string name;
  return name;
}

}  // namespace

CommitStepName::CommitStepName(std::string_view caption) : previous_(StepName()) {
  // One line of the journal, without a control byte: a journal with one is not ours.
  std::string& name = StepName();
  name.assign(caption);
  std::replace_if(
      name.begin(), name.end(),
      [](char c) { return staging::HoldsControlByte(std::string_view(&c, 1)); }, ' ');
}

CommitStepName::~CommitStepName() {
  StepName() = std::move(previous_);
}

const std::string& CommitStepName::Current() {
  return StepName();
}

}  // namespace meridax
