/*
 * Runs window steps without a display. Parsed::Of splits a step string at its first dot, looks the
 * window class up in the registry, and sorts the rest into a click, a Text1 entry, an option
 * selection or a list click. Run parses the step, then Open returns the one instance for that
 * layout, creating and loading it on first use. The step is applied to that instance's
 * WindowSteps, and click kinds then run the control's procedure. Instances persist in creation
 * order, so state carries from step to step; WriteGrids and ClickSteps read the instances and the
 * registry afterwards.
 */
#include "platform/window/headless_windows.h"

#include <cerrno>
#include <fstream>
#include <optional>

#include "platform/files/io_error.h"

namespace meridax {

struct HeadlessWindows::OpenWindow {
  const WindowSpec* layout;
  std::unique_ptr<WindowSteps> steps;
};

// One step taken apart: "Window.Procedure" or "Window.Procedure=TEXT".
struct HeadlessWindows::Parsed {
  enum class Kind { kClick, kSetText, kSelectOption, kListClick };
  const WindowSpec* layout = nullptr;
  const ControlSpec* control = nullptr;
  Kind kind = Kind::kClick;
  std::string text;

  // Returns nullopt for any step it cannot map. For example, if the registry knows Form1,
  // "Form1.List1_Click=Apple" yields kListClick with text "Apple".
  static std::optional<Parsed> Of(const WindowRegistry& registry, std::string_view step) {
    const auto dot = step.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    Parsed p;
    p.layout = registry.Find(step.substr(0, dot));
    if (!p.layout) return std::nullopt;
    std::string_view procedure = step.substr(dot + 1);
    const auto eq = procedure.find('=');
    if (eq != std::string_view::npos) {
      // Text keeps everything after the first '=', including any later '=' and an empty value.
      p.text = procedure.substr(eq + 1);
      procedure = procedure.substr(0, eq);
      if (procedure == "List1_Click") {
        p.control = FindProcedure(*p.layout, procedure);
        p.kind = Kind::kListClick;
        if (!p.control || p.control->kind != ControlKind::kListBox) return std::nullopt;
        return p;
      }
      p.control = FindControl(*p.layout, procedure);
      p.kind = Kind::kSetText;
      // The steps hold one text box, Text1.
      if (!p.control || p.control->kind != ControlKind::kTextBox || procedure != "Text1") {
        return std::nullopt;
      }
      return p;
    }
    // A name that is an option button is treated as a selection and is checked before the
    // procedure lookup.
    if (const ControlSpec* option = FindControl(*p.layout, procedure);
        option && option->kind == ControlKind::kOptionButton) {
      p.control = option;
      p.kind = Kind::kSelectOption;
      return p;
    }
    p.control = FindProcedure(*p.layout, procedure);
    // A list click needs the entry it clicks; a button that opens a window needs a display.
    if (!p.control || p.control->kind == ControlKind::kListBox) return std::nullopt;
    return p;
  }
};

HeadlessWindows::HeadlessWindows(const WindowRegistry& registry, StepHost& host,
                                 WindowContext context)
    : registry_(registry), host_(host), context_(context) {}

HeadlessWindows::~HeadlessWindows() = default;

bool HeadlessWindows::Known(std::string_view step) const {
  return Parsed::Of(registry_, step).has_value();
}

// Instances are matched by layout address, so each WindowSpec object gets exactly one instance.
HeadlessWindows::OpenWindow& HeadlessWindows::Open(const WindowSpec& layout) {
  for (const auto& instance : instances_) {
    if (instance->layout == &layout) return *instance;
  }
  // The unique_ptr keeps each OpenWindow at a fixed address as the vector grows, so returned
  // references stay valid.
  instances_.push_back(
      std::make_unique<OpenWindow>(OpenWindow{&layout, NewSteps(layout, context_)}));
  OpenWindow& instance = *instances_.back();
  // The instance stays even when its load fails: what it loaded by then is its state.
  LoadWindow(layout, *instance.steps, host_);
  return instance;
}

HeadlessWindows::Outcome HeadlessWindows::Run(std::string_view step) {
  const std::optional<Parsed> p = Parsed::Of(registry_, step);
  if (!p) return Outcome::kUnknown;
  // Opening comes first, so a window's first step runs its load before the step itself.
  WindowSteps& steps = *Open(*p->layout).steps;
  switch (p->kind) {
    case Parsed::Kind::kSetText:
      steps.TypeText1(p->text);
      return Outcome::kOk;
    case Parsed::Kind::kSelectOption:
      // Typing and selecting only change state; they return before any procedure runs.
      steps.option = OptionNumber(*p->layout, p->control->name);
      return Outcome::kOk;
    case Parsed::Kind::kListClick:
      // An unmatched entry returns before List1_Click runs.
      if (!steps.list.Select(p->text)) return Outcome::kNoSuchEntry;
      break;
    case Parsed::Kind::kClick:
      break;
  }
  // Clicks and list clicks end here, and any result other than kOk becomes kFailed.
  return RunControl(*p->control, steps, host_) == StepResult::kOk ? Outcome::kOk : Outcome::kFailed;
}

// For example, a 2×2 grid with cells a, b / c, d gives "a\tb\nc\td\n", and zero rows give an empty
// string.
std::string GridText(const TextGrid& grid) {
  std::string text;
  for (int r = 0; r < grid.Rows(); ++r) {
    for (int c = 0; c < grid.Cols(); ++c) {
      if (c > 0) text += '\t';
      text += grid.TextMatrix(r, c);
    }
    text += '\n';
  }
  return text;
}

void HeadlessWindows::WriteGrids(const std::filesystem::path& dir) const {
  for (const auto& instance : instances_) {
    bool hasGrid = false;
    for (const ControlSpec& c : instance->layout->controls) hasGrid |= c.kind == ControlKind::kGrid;
    if (!hasGrid) continue;
    // The file is named after the window class, and an existing file is truncated.
    const auto path = dir / (std::string(instance->layout->className) + ".tsv");
    // Cleared so that a value left by earlier calls is not reported as this write's cause.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << GridText(instance->steps->grid);
    out.close();
    // The stream keeps no cause; errno still holds the one of the call that failed.
    if (!out) throw IoError("書き込めません", path, errno);
  }
}

std::vector<StepName> ClickSteps(const WindowRegistry& registry) {
  std::vector<StepName> steps;
  for (const WindowSpec* w : registry.Windows()) {
    for (const ControlSpec& c : w->controls) {
      // Controls without a click procedure yield no step.
      if (!c.click) continue;
      // A list click names the entry it clicks.
      const char* form = c.kind == ControlKind::kListBox ? "_Click=ENTRY" : "_Click";
      steps.push_back({std::string(w->className) + "." + std::string(c.name) + form, c.caption});
    }
  }
  return steps;
}

}  // namespace meridax
