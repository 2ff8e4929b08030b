/*
 * Builds, writes and reads back a horse's FinishCountBlock. FinishCountItems takes the 174 items
 * as views into the record, so the record must outlive the list. The items can be written as text
 * six to a line, or turned into numbers by FinishCountValue. ReadFinishCountBlock reads a written
 * block back into those numbers, and FinishCountValuesOf gives the same numbers straight from the
 * items.
 */
#include "datasetup/common/finish_count_block.h"

#include <limits>

#include "platform/formats/numbers.h"
#include "records/horse_layouts.h"

namespace meridax {
namespace {

constexpr int kItemsPerLine = 6;
constexpr int kCountsPerRow = 6;

std::string_view EarningsFlag(std::string_view total) {
  // The flag is "001" only when the total reads as a number above zero.
  return Val(total) > 0 ? "001" : "000";
}

}  // namespace

FinishCountItemList FinishCountItems(std::string_view rec) {
  namespace um = records::um;
  FinishCountItemList items{};
  int v = 0;
  const auto rows = [&](records::FieldRef table, int count) {
    for (int r = 1; r <= count; ++r) {
      for (int c = 1; c <= kCountsPerRow; ++c) items[++v] = records::View(rec, table.At(r).Cell(c));
    }
  };
  rows(um::FinishCountsByTrack, 7);
  rows(um::FinishCountsByGoing, 12);
  rows(um::FinishCountsByDistance, 6);
  for (int k = 1; k <= 4; ++k) items[++v] = records::View(rec, um::RunningStyleCounts.At(k));
  items[++v] = records::View(rec, um::FlatPrizeTotal);
  items[++v] = records::View(rec, um::JumpPrizeTotal);
  for (int k = 1; k <= kCountsPerRow; ++k) {
    items[++v] = records::View(rec, um::FinishCountsOverall.At(k));
  }
  for (int k = 1; k <= kCountsPerRow; ++k) {
    items[++v] = records::View(rec, um::FinishCountsJra.At(k));
  }
  const std::string_view flat = records::View(rec, um::FlatEarningsTotal);
  const std::string_view jump = records::View(rec, um::JumpEarningsTotal);
  // Slots 169 and 170 are fixed "000" fillers. The flags follow at 171 and 172, and the totals at
  // 173 and 174.
  items[++v] = "000";
  items[++v] = "000";
  items[++v] = EarningsFlag(flat);
  items[++v] = EarningsFlag(jump);
  items[++v] = flat;
  items[++v] = jump;
  return items;
}

void WriteFinishCountBlock(std::string_view horseRecord, TextWriter& out) {
  WriteFinishCountBlock(FinishCountItems(horseRecord), out);
}

void WriteFinishCountBlock(const FinishCountItemList& items, TextWriter& out) {
  for (int v = 1; v <= kFinishCountValues; ++v) {
    out.Str(items[v]);
    // A line ends after every sixth item, giving 29 lines for 174 items.
    if (v % kItemsPerLine == 0) out.EndLine();
  }
}

std::int32_t FinishCountValue(std::string_view item) {
  const double value = RoundHalfEven(Val(item));
  // A value outside the int32 range is stored as 0 rather than cast, which would be undefined.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

FinishCountValues ReadFinishCountBlock(ItemReader& in) {
  FinishCountValues values{};
  // Input that ends early leaves the remaining slots at 0.
  for (int v = 1; v <= kFinishCountValues && !in.AtEnd(); ++v) {
    values[v] = FinishCountValue(in.Next());
  }
  return values;
}

FinishCountValues FinishCountValuesOf(std::string_view horseRecord) {
  return FinishCountValuesOf(FinishCountItems(horseRecord));
}

FinishCountValues FinishCountValuesOf(const FinishCountItemList& items) {
  FinishCountValues values{};
  for (int v = 1; v <= kFinishCountValues; ++v) values[v] = FinishCountValue(items[v]);
  return values;
}

void WriteFinishCountVector(const FinishCountValues& values, TextWriter& out) {
  for (int v = 1; v <= kFinishCountValues; ++v) out.Num(values[v]).EndLine();
}

}  // namespace meridax
