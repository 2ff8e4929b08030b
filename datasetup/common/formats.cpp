/*
 * Formats the fixed-width digit fields of statistics records. Adding 10^6 or 10^9 and keeping the
 * last digits pads with leading zeros.
 */
#include "datasetup/common/formats.h"

#include <cmath>

#include "platform/formats/numbers.h"

namespace meridax {

std::string FixedRate6(double a, double b) {
  if (b == 0) return "000000";
  const double scaled = Int(SingleQuotient(a, b) * 100000.0);
  // For example, a=1 and b=4 gives 0.25, then 25000, then 1025000, which becomes "025000".
  return LastDigits(static_cast<std::int64_t>(scaled) + 1000000, 6);
}

std::string FixedCount6(std::int64_t n) {
  return LastDigits(n + 1000000, 6);
}

std::string FixedNumber9(std::int64_t total) {
  return LastDigits(total + 1000000000, 9);
}

std::string RunningStyleCode(double a, double b, double c, double d) {
  if (a + b == 0) return "0000";
  // The ratio is truncated and capped at 4. For example, c+d=9 over a+b=2 gives 4, so the code is
  // "1400".
  double k = Int((c + d) / (a + b));
  if (k > 4) k = 4;
  return "1" + std::to_string(static_cast<std::int64_t>(k)) + "00";
}

}  // namespace meridax
