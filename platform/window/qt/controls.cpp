/*
 * Mirrors Max, Min and Value onto a QProgressBar. Each setter stores its value, then Apply narrows
 * all three to int and sets them together.
 */
#include "platform/window/qt/controls.h"

#include <algorithm>
#include <climits>

namespace meridax {

void ProgressBarControl::SetMax(long long max) {
  max_ = max;
  Apply();
}

void ProgressBarControl::SetMin(long long min) {
  min_ = min;
  Apply();
}

void ProgressBarControl::SetValue(long long value) {
  value_ = value;
  Apply();
}

void ProgressBarControl::Apply() {
  auto clampInt = [](long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  };
  // The bounds are ordered here, so Min 10 and Max 0 still give the range 0..10.
  const int lo = clampInt(std::min(min_, max_));
  const int hi = clampInt(std::max(min_, max_));
  bar_->setRange(lo, hi);
  bar_->setValue(std::clamp(clampInt(value_), lo, hi));
}

}  // namespace meridax
