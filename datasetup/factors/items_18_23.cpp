// Items 18 to 23: the jockey's age, the trainer's and the sire's statistics, the race
// number and grade, and the distance.

#include "datasetup/common/extended_run_record.h"
#include "datasetup/factors/factor_items.h"
#include "platform/formats/numbers.h"

namespace meridax {

namespace {
namespace ex = extended_run;
using records::View;
}  // namespace

// Builds "0", then the jockey's age band, then the apprentice code. Only tracks 0 to 29 use the
// run's apprentice code; any other track uses "0". For example, band "3" with apprentice "1" gives
// "031".
std::string Factor18(ItemContext& c) {
  const std::string_view run = c.ReadCurrent();
  const std::string_view band = JockeyAgeBand(run);
  const std::int32_t track = CInt32(View(run, ex::TrackCode));
  // Apprentices' allowances count on the flat only.
  const std::string_view apprentice = InRange(track, 0, 29) ? View(run, ex::ApprenticeCode) : "0";
  return "0" + std::string(band) + std::string(apprentice);
}

// Picks the trainer's top-three rate by track: turf on tracks 0 to 22, dirt on 23 to 49, jump on
// any other track. The code is "1" followed by the rate's step figure. A blank or all-zero trainer
// code, or no statistics line, gives "10".
std::string Factor19(ItemContext& c) {
  const std::string_view run = c.ReadCurrent();
  const std::int16_t track = TrackNumber(run);
  const std::string_view trainer = View(run, ex::TrainerCode);
  if (trainer == "00000" || trainer == "     ") return "10";
  const auto stat = FirstStat(c, kTrainerStats, trainer);
  if (!stat) return "10";
  static constexpr TrackBandValue<records::FieldRef> kRates[] = {
      {0, 22, person_stat::TotalTurfTop3Rate}, {23, 49, person_stat::TotalDirtTop3Rate}};
  const records::FieldRef rate = BandOf(kRates, person_stat::JumpTop3Rate, track);
  const std::string code = "1" + DecimalText(RateSteps4(View(*stat, rate)));
  // The cap compares the code's numeric value. For example, "115" becomes "110", while "19" stays
  // as it is.
  return Val(code) > 110 ? "110" : code;
}

// Divides the sire's offspring prize total by its starts, using the flat fields on tracks 0 to 29
// and the jump fields elsewhere. The result is FloorTenLog10 of that quotient. Zero starts, a zero
// quotient or no statistics line gives "0".
std::string Factor20(ItemContext& c) {
  const std::string_view run = c.ReadCurrent();
  const auto stat = ParentStat(c, run, 1, kStallionStats);
  if (!stat) return "0";
  const bool flat = InRange(TrackNumber(run), 0, 29);
  const double starts = Val(View(*stat, flat ? parent_stat::JraStarts : parent_stat::JumpStarts));
  if (starts == 0) return "0";
  const double prize = Val(View(
      *stat, flat ? parent_stat::OffspringFlatPrizeTotal : parent_stat::OffspringJumpPrizeTotal));
  const double ratio = prize / starts;
  if (ratio == 0) return "0";
  int v = FloorTenLog10(ratio);
  // Only figures 1 to 24 are raised to 25; 0 and negative figures pass through. For example, 12
  // becomes "25" and 50 becomes "46".
  if (v >= 1 && v <= 24) v = 25;
  if (v > 46) v = 46;
  return DecimalText(v);
}

// Tracks 0 to 24 put the race number before the grade; all other tracks give the grade alone.
std::string Factor21(ItemContext& c) {
  const std::string_view run = c.ReadCurrent();
  const std::string_view grade = View(run, ex::GradeCode);
  if (InRange(TrackNumber(run), 0, 24)) {
    return std::string(View(run, ex::RaceNumber)) + std::string(grade);
  }
  return std::string(grade);
}

// Tracks 0 to 29 keep the distance text plus the course division. Other tracks fall into four
// buckets: up to 2800 (including any value from 0) gives "2800", 2801 to 2999 gives "2900", 3000
// to 3500 gives "3500", and anything else gives "4000". For example, 3200 gives "3500".
std::string Factor22(ItemContext& c) {
  const std::string_view run = c.ReadCurrent();
  if (InRange(TrackNumber(run), 0, 29)) {
    return std::string(View(run, ex::Distance)) + std::string(View(run, ex::CourseDivision));
  }
  const std::int16_t distance = CInt16(View(run, ex::Distance));
  if (InRange(distance, 0, 2800)) return "2800";
  if (InRange(distance, 2801, 2999)) return "2900";
  if (InRange(distance, 3000, 3500)) return "3500";
  return "4000";
}

std::string Factor23(ItemContext& c) {
  const std::string_view run = c.ReadCurrent();
  const auto stat = ParentStat(c, run, 1, kStallionStats);
  if (!stat) return "10";
  const std::int16_t track = TrackNumber(run);
  const std::int16_t distance = CInt16(View(run, ex::Distance));
  // Distance lines 20 to 22 are turf up to 1600 m, up to 2200 m and longer, 23 to 25 the
  // same on dirt; jumps have one line, 7.
  int band = InRange(distance, 0, 1600) ? 1 : InRange(distance, 1601, 2200) ? 2 : 3;
  int line = 0;
  if (InRange(track, 0, 22)) {
    line = 19 + band;
  } else if (InRange(track, 23, 49)) {
    line = 22 + band;
  } else {
    line = 7;
    band = 1;
  }
  const std::string code =
      DecimalText(band) + DecimalText(RateSteps4(View(*stat, parent_stat::LineTop3Rates.At(line))));
  // The band digit is followed by the step figure. A zero figure ("10", "20", "30") collapses to
  // "10", and each band's 10 to 30 figures collapse to band then "9". For example, band 2 with
  // figure 15 gives "215", which returns "29".
  const double w = Int(Val(code));
  if (w == 0 || w == 10 || w == 20 || w == 30) return "10";
  if (w >= 110 && w <= 130) return "19";
  if (w >= 210 && w <= 230) return "29";
  if (w >= 310 && w <= 330) return "39";
  return code;
}

}  // namespace meridax
