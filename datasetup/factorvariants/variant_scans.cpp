/*
 * Turns single runs, a jockey's race file and statistics records into the short codes that item
 * variants write. JockeyRides maps the jockey's runner file, and TallyRides walks it ride by ride,
 * leaving each keep, skip or stop choice to the scan's judge. EarlierPlaces reads the horse's
 * earlier runs through the ItemContext, which moves its current run, so it reads the run under
 * work again before returning. The remaining functions band or scale one value at a time, usually
 * falling back to a default code when input is missing or out of range.
 */
#include "datasetup/factorvariants/variant_scans.h"

#include <algorithm>
#include <cmath>

#include "datasetup/common/data_files.h"
#include "datasetup/common/extended_run_record.h"
#include "platform/files/io_error.h"
#include "platform/formats/numbers.h"
#include "records/race_layouts.h"

namespace meridax::variants {

namespace ex = extended_run;
namespace se = records::se;
using records::View;

// Both an unusable code and an open failure become ItemAbandoned, so a bad jockey ends only the
// routine that asked for the file.
JockeyRides::JockeyRides(std::string_view jockeyCode) {
  const auto path = EntityFilePath(kJockeyRaceFolder, jockeyCode);
  if (!path) throw ItemAbandoned("a jockey code that names no file");
  try {
    map_ = std::make_unique<RecordMap>(
        *path, static_cast<std::size_t>(records::kRunnerLayout.storedLength));
  } catch (const IoError& e) {
    throw ItemAbandoned(e.what());
  }
}

RideTally TallyRides(const JockeyRides& rides, const RideScan& scan) {
  RideTally tally;
  const std::int64_t step = scan.backward ? -1 : 1;
  // The bounds keep n within 1 to Count(), so a `from` outside that range gives an empty tally;
  // from 5 backward visits 5, 4, 3, 2, 1.
  for (std::int64_t n = scan.from; n >= 1 && n <= rides.Count(); n += step) {
    const std::string_view ride = rides.Ride(n);
    const RideVerdict verdict = scan.judge(ride);
    if (verdict == RideVerdict::kStop) break;
    if (verdict == RideVerdict::kSkip) continue;
    ++tally.rides;
    const std::string_view arrival = View(ride, se::ArrivalOrder);
    if (arrival == "01" || arrival == "02") ++tally.top2;
    // The check follows the increment, so with limit 3 the fourth counted ride is tallied before
    // the loop ends.
    if (scan.limit > 0 && tally.rides > scan.limit) break;
  }
  return tally;
}

std::int64_t RideDay(std::string_view ride) {
  return RunDay(View(ride, se::RaceYear), View(ride, se::RaceMonthDay));
}

std::int64_t ScaledRate(std::int64_t placed, std::int64_t runs, int scale, int cap) {
  if (runs == 0) return 0;
  // The cap applies after rounding: 1 placed in 3 runs at scale 100 gives 33.33, so 33.
  const double rate =
      RoundHalfEven(static_cast<double>(placed) * scale / static_cast<double>(runs));
  return std::min<std::int64_t>(static_cast<std::int64_t>(rate), cap);
}

std::array<std::string, kMaxPlaceBins> EarlierPlaces(ItemContext& c,
                                                     const EarlierPlacesRule& rule) {
  const std::int32_t r = c.CurrentRunNumber;
  const std::string_view current = c.ReadCurrent();
  const std::string zero = FixedDigits(0, rule.digits);
  std::array<std::string, kMaxPlaceBins> out;
  out.fill(zero);
  const auto placed = [&rule](std::string_view run) {
    return TextInRange(View(run, ex::ArrivalOrder), "01", rule.lastPlaced);
  };
  // Only runs before the current one are counted; each bin's runs and placings feed ScaledRate.
  if (r > 1) {
    std::array<std::int64_t, kMaxPlaceBins> runs{}, top{};
    for (std::int32_t k = 1; k <= r - 1; ++k) {
      const std::string_view earlier = c.Read(k);
      const auto bin = static_cast<std::size_t>(rule.bin(earlier));
      // at() throws for a bin of kMaxPlaceBins or more before top[bin] is touched with the same
      // index.
      ++runs.at(bin);
      if (placed(earlier)) ++top[bin];
    }
    // A bin without runs reads 0, since ScaledRate returns 0 when runs is 0.
    for (std::size_t bin = 0; bin < kMaxPlaceBins; ++bin) {
      out[bin] = FixedDigits(ScaledRate(top[bin], runs[bin], rule.scale, rule.cap), rule.digits);
    }
  } else if (r == 1 && placed(current)) {
    out.at(static_cast<std::size_t>(rule.bin(current))) = FixedDigits(rule.cap, rule.digits);
  }
  // The c.Read calls left an earlier run current; this read restores the run under work for later
  // readers.
  c.ReadCurrent();
  // A file of one run overrides even the first-run cap set above.
  if (c.CurrentRunCount == 1) out.fill(zero);
  return out;
}

std::string_view DigitClass(std::string_view digit) {
  static constexpr TextBandValue<std::string_view> kClasses[] = {{"0", "1", "1"}, {"2", "3", "2"}};
  // Anything other than one character, such as an empty text, falls to class "3".
  return digit.size() == 1 ? TextBandOf(kClasses, std::string_view("3"), digit) : "3";
}

std::optional<std::string> FlatDigitsCode(std::string_view track, std::string_view turf,
                                          std::string_view dirt) {
  if (TextInRange(track, "00", "21")) {
    return "0" + std::string(turf) + std::string(DigitClass(dirt));
  }
  if (TextInRange(track, "22", "49")) {
    return "0" + std::string(dirt) + std::string(DigitClass(turf));
  }
  return std::nullopt;
}

std::optional<std::int64_t> ChangePerDay(std::string_view older, std::string_view newer,
                                         const DailyChange& change) {
  const auto weight = [&change](std::string_view run) {
    const std::string_view w = View(run, change.weight);
    return change.sixteenBit ? static_cast<double>(CInt16(w)) : Val(w);
  };
  const double before = weight(older);
  const double after = weight(newer);
  const std::int64_t days = FourDigitDays(RunDateOf(older), RunDateOf(newer));
  // The days are computed before this check, so a failing date read abandons even when a weight is
  // missing.
  if (!(before > 0 && after > 0)) return std::nullopt;
  if (days == 0) {
    if (change.sameDayFails) throw ItemAbandoned("division by zero");
    return std::nullopt;
  }
  // For example, factor 10, weights 480 then 470 and 5 days give 10 × 10 / 5 = 20.
  return static_cast<std::int64_t>(
      Int(change.factor * (before - after) / static_cast<double>(days)));
}

std::string ChangeBandCode(std::int64_t k, const ChangeBand& band) {
  const std::string s = DecimalText(k + 50);
  if (TextInRange(s, "00", band.lowTop)) return std::string(band.lowCode);
  // Both ranges are compared as text, and whatever falls outside them becomes "52".
  if (TextInRange(s, band.keepFrom, "51")) return s;
  return "52";
}

namespace {
// Distances whose leader time counts half of the second furlong: the odd half furlongs.
constexpr std::string_view kHalfFurlongDistances[] = {"1300", "1500", "1700", "1900", "2100",
                                                      "2300", "2500", "2700", "2900", "3500"};
}  // namespace

std::string EarlyPaceCode(std::string_view run) {
  const double l1 = CInt16(View(run, ex::FurlongLeaderTimes.At(1)));
  const double l2 = CInt16(View(run, ex::FurlongLeaderTimes.At(2)));
  const std::string_view distance = View(run, ex::Distance);
  // F is the first furlong's leader time, plus a quarter of the second at 1150 or half of it at
  // the listed odd half distances.
  double f = l1;
  if (distance == "1150") {
    f = RoundHalfEven(l1 + 0.25 * l2);
  } else if (std::find(std::begin(kHalfFurlongDistances), std::end(kHalfFurlongDistances),
                       distance) != std::end(kHalfFurlongDistances)) {
    f = RoundHalfEven(l1 + 0.5 * l2);
  }
  std::string e = "1100";
  if (f != 0) {
    std::int16_t z = 0;
    // Z is the last furlong before the first "000" entry; if none shows within 24 furlongs, Z
    // stays 0 and E keeps "1100".
    for (int k = 1; k <= 24; ++k) {
      if (View(run, ex::FurlongLeaderTimes.At(k + 1)) == "000") {
        z = CInt16(View(run, ex::FurlongLeaderTimes.At(k)));
        break;
      }
    }
    if (z != 0) {
      const std::int16_t hundredfold = Checked16(z * 100.0);
      // For example, Z = 120 and F = 60 give 12000 / 60 + 1000 = 1200, so "1200".
      e = std::string(LastChars(DecimalText(Checked32(hundredfold / f + 1000)), 4));
    }
  }
  // Both the unset value and a computed 1100 come out as "1000".
  return e == "1100" ? "1000" : e;
}

int SireDistanceLimit(std::string_view sire, std::span<const SireList> lists, int otherwise) {
  for (const SireList& list : lists) {
    // Lists are tried in order, so a sire in several lists takes the first list's limit.
    if (std::find(list.sires.begin(), list.sires.end(), sire) != list.sires.end()) {
      return list.limit;
    }
  }
  return otherwise;
}

std::string_view OddsDigit(std::string_view odds) {
  static constexpr TrackBandValue<std::string_view> kDigits[] = {
      {0, 1, "1"},   {2, 3, "2"},   {4, 6, "3"},  {7, 10, "4"},
      {11, 20, "5"}, {21, 30, "6"}, {31, 50, "7"}};
  // For example, odds "0050" give 1000 / 50 = 20, which is digit "5".
  const float e = SingleDivide(1000, static_cast<float>(Val(odds)));
  return BandOf(kDigits, std::string_view("8"), Checked32(Int(e)));
}

namespace {

// Count columns of a count table by course kind: the placed counts and the others.
struct CountColumns {
  std::array<int, 6> top;
  std::array<int, 6> rest;
  std::size_t width;
};
// Tracks 0 to 22 and 23 to 49 take six columns each; any other track uses the three jump columns.
constexpr TrackBandValue<CountColumns> kCountBands[] = {
    {0, 22, {{1, 2, 3, 13, 14, 15}, {4, 5, 6, 16, 17, 18}, 6}},
    {23, 49, {{7, 8, 9, 19, 20, 21}, {10, 11, 12, 22, 23, 24}, 6}},
};
constexpr CountColumns kJumpCounts{{37, 38, 39}, {40, 41, 42}, 3};

// The rows the table searches for a number.
constexpr int kCountRowsSearched = 1500;

}  // namespace

std::string CountTableCode(const JockeyCountTable& table, std::int32_t number,
                           std::string_view run) {
  const int row = table.FirstRow(number, kCountRowsSearched);
  const CountColumns columns = BandOf(kCountBands, kJumpCounts, TrackNumber(run));
  std::int64_t top = 0, rest = 0;
  for (std::size_t i = 0; i < columns.width; ++i) {
    top += table.At(row, columns.top[i]);
    rest += table.At(row, columns.rest[i]);
  }
  // The rate is written as two digits followed by a "0".
  return FixedDigits(PlaceRate(top, top + rest), 2) + "0";
}

std::optional<std::int64_t> BreederOwnerRate(ItemContext& c, const StatFile& file,
                                             std::string_view code) {
  const auto stat = FirstStat(c, file, code);
  if (!stat) return std::nullopt;
  return RatePercent(View(*stat, breeder_owner_stat::Top3Rate));
}

std::string RateDigit(std::optional<std::int64_t> rate) {
  if (!rate) return "0";
  // Only rates 0 to 8 are written as themselves.
  return *rate < 0 || *rate > 8 ? "8" : DecimalText(*rate);
}

std::string PrizeLogDigits(std::string_view stat, const PrizeFields& fields) {
  const auto v = PrizePerRun(stat, fields);
  // A missing or zero prize per run gives "00", since the logarithm needs a positive value.
  return v && *v != 0 ? FixedDigits(FloorTenLog10(*v), 2) : "00";
}

}  // namespace meridax::variants
