/*
 * Turns a year, month and day, given as integers or as text fields, into a calendar day or a
 * weekday. The text overload parses each field, then defers to the integer one, which validates
 * through CalendarDay.
 */
#include "platform/formats/dates.h"

#include <chrono>

namespace meridax {
namespace {

// Digits only: the strict conversions would also take signs, fractions and exponents,
// which no date field holds.
std::optional<int> WholeNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // At most four digits, so value stays at or below 9999 and cannot overflow.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::chrono::sys_days> CalendarDay(int year, int month, int day) {
  // The range is checked before the casts, because a negative month or day would wrap to a huge
  // unsigned value.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // Rejects days the month lacks, such as 31 April, which the range check lets through.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days{date};
}

std::optional<int> WeekdayOf(int year, int month, int day) {
  const std::optional<std::chrono::sys_days> date = CalendarDay(year, month, day);
  if (!date) return std::nullopt;
  // c_encoding counts Sunday as 0, so Monday 1 January 2024 gives 1 + 1 = 2.
  return static_cast<int>(std::chrono::weekday{*date}.c_encoding()) + 1;
}

std::optional<int> WeekdayOf(std::string_view year, std::string_view month, std::string_view day) {
  const auto y = WholeNumber(year);
  const auto m = WholeNumber(month);
  const auto d = WholeNumber(day);
  if (!y || !m || !d) return std::nullopt;
  return WeekdayOf(*y, *m, *d);
}

}  // namespace meridax
