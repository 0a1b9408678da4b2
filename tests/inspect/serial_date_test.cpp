// Dates from serial numbers: the device's manufacturing week, ISO week
// dates, component dates with and without the device's own date, and the
// IMEI check digit.
#include <gtest/gtest.h>

#include <chrono>

#include "inspect/checks/identity.h"

namespace inspect {
namespace {

namespace chrono = std::chrono;

Time day(int y, unsigned m, unsigned d) { return chrono::sys_days(chrono::year(y) / m / d); }

const Time kNow = day(2025, 6, 1) + chrono::hours(12);

TEST(DecodeSerial, Table) {
  struct Case {
    const char* serial;
    int hint;
    std::optional<SerialDate> want;
  } cases[] = {
      // W: the first half of 2018 (or 2028, not yet); C: week 10.
      {"F2LWC0ZWJC67", 2017, SerialDate{2018, 10, false}},
      // L: the second half of 2013 or 2023; without a hint the earlier year,
      // flagged, as the decade cannot be told.
      {"C02L5XXXXXXX", 0, SerialDate{2013, 31, true}},
      // A hint pins the decade without a flag, even with two candidates left.
      {"C02H5XXXXXXX", 2013, SerialDate{2012, 5, false}},
      {"C02N1XXXXXXX", 2019, SerialDate{2024, 27, false}},
      // The last week of the odd half-year is 53.
      {"C02LYXXXXXXX", 0, SerialDate{2013, 53, true}},
      // Trimmed and upper-cased first.
      {"  c02l5xxxxxxx ", 0, SerialDate{2013, 31, true}},
      // A 2020 model with a year ending in 8: 2018 is too early, 2028 not yet.
      {"C02W5XXXXXXX", 2020, std::nullopt},
      // Letters outside the alphabets.
      {"C02A5XXXXXXX", 0, std::nullopt},
      {"C02LZXXXXXXX", 0, std::nullopt},
      {"C02L0XXXXXXX", 0, std::nullopt},
      // Only 12 characters decode; a non-ASCII character counts as one.
      {"C02L5XXXXXX", 0, std::nullopt},
      {"C02L5XXXXXXXX", 0, std::nullopt},
      {"C02L5XXXXXX\xc3\x84", 0, SerialDate{2013, 31, true}},
      {"C0\xc3\x84L5XXXXXXX", 0, SerialDate{2013, 31, true}},
      {"", 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSerial(c.serial, c.hint, kNow), c.want) << c.serial;
}

TEST(DecodeSerial, TheCurrentYearBoundsTheCandidates) {
  // P: 2015 or 2025.
  EXPECT_EQ(DecodeSerial("C02P5XXXXXXX", 0, day(2025, 1, 1)), (SerialDate{2015, 5, true}));
  EXPECT_EQ(DecodeSerial("C02P5XXXXXXX", 0, day(2024, 12, 31)), (SerialDate{2015, 5, false}));
  EXPECT_EQ(DecodeSerial("C02P5XXXXXXX", 2025, day(2025, 1, 1)), (SerialDate{2025, 5, false}));
  EXPECT_EQ(DecodeSerial("C02P5XXXXXXX", 0, day(2009, 6, 1)), std::nullopt);
  EXPECT_EQ(DecodeSerial("C02P5XXXXXXX", 0, Time{}), std::nullopt);
}

TEST(SerialDate, Text) {
  EXPECT_EQ((SerialDate{2017, 23, false}.Text("en")), "week 23 of 2017");
  EXPECT_EQ((SerialDate{2013, 31, true}.Text("en")), "week 31 of 2013 (the year may be off by a decade)");
  EXPECT_NE((SerialDate{2017, 23, false}.Text("de")), "week 23 of 2017");
}

TEST(IsoDate, AroundWeekOneAndWeek53) {
  struct Case {
    int year, week, weekday;
    Time want;
  } cases[] = {
      {2015, 1, 1, day(2014, 12, 29)},  // 4 January 2015 is a Sunday
      {2021, 1, 1, day(2021, 1, 4)},    // ... 2021 a Monday
      {2026, 1, 4, day(2026, 1, 1)},
      {2020, 53, 7, day(2021, 1, 3)},
      {2015, 53, 5, day(2016, 1, 1)},
      {2025, 22, 1, day(2025, 5, 26)},
  };
  for (const Case& c : cases) EXPECT_EQ(isoDate(c.year, c.week, c.weekday), c.want) << c.year << "-W" << c.week;
}

TEST(PartDate, WithoutADeviceDateTheLatestYearNotAfterNow) {
  struct Case {
    const char* serial;
    std::optional<Time> want;
  } cases[] = {
      {"F8Y5221A2B9PQCLA4", day(2025, 5, 26)},
      // Week 23 of 2025 starts tomorrow; no earlier decade is tried.
      {"F8Y5231A2B9PQCLA4", std::nullopt},
      {"F8Y6221A2B9PQCLA4", day(2016, 5, 30)},
      {"F8Y5217XXXXX", day(2025, 5, 25)},
      // Rejected shapes.
      {"F8Y5221XXXX", std::nullopt},        // 11 characters
      {"f8Y5221A2B9PQCLA4", std::nullopt},  // first not a capital letter
      {"18Y5221A2B9PQCLA4", std::nullopt},
      {"F8Y5001A2B9PQCLA4", std::nullopt},  // week 00
      {"F8Y5541A2B9PQCLA4", std::nullopt},  // week 54
      {"F8Y5220A2B9PQCLA4", std::nullopt},  // weekday 0
      {"F8Y5228A2B9PQCLA4", std::nullopt},
      {"F8Y5229A2B9PQCLA4", std::nullopt},
      {"F8YA221A2B9PQCLA4", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PartDate(c.serial, kNow), c.want) << c.serial;
}

TEST(PartDate, NextToTheDeviceDateTheEarliestYearFromTheYearBefore) {
  Time device2015 = isoDate(2015, 40, 7);
  struct Case {
    const char* serial;
    std::optional<Time> device;
    std::optional<Time> want;
  } cases[] = {
      // The original battery of a 2015 phone stays in 2015 in 2025 (without
      // the device date it would read as 2025, newer than the phone).
      {"F8Y5221A2B9PQCLA4", device2015, day(2015, 5, 25)},
      {"F8Y5221A2B9PQCLA4", std::nullopt, day(2025, 5, 26)},
      {"F8Y4501XXXXX", device2015, day(2014, 12, 8)},
      {"F8Y6101XXXXX", device2015, day(2016, 3, 7)},
      // Digit 3: 2013 is too early next to a 2015 phone, so a 2023 part.
      {"F8Y3101XXXXX", device2015, day(2023, 3, 6)},
      // No year from 2023 on ends in 2 before now: undated.
      {"F8Y2101XXXXX", isoDate(2024, 10, 7), std::nullopt},
      // Week 53 of 2015 ends on 3 January 2016; its parts belong beside 2015.
      {"F8Y4501XXXXX", isoDate(2015, 53, 7), day(2014, 12, 8)},
      // The year fits but the week is still ahead.
      {"F8Y5301XXXXX", isoDate(2024, 10, 7), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PartDate(c.serial, kNow, c.device), c.want) << c.serial;
}

TEST(LuhnValid, Table) {
  struct Case {
    const char* digits;
    bool want;
  } cases[] = {
      {"356209665428709", true}, {"356209665428708", false}, {"79927398713", true}, {"79927398710", false},
      {"18", true},              {"00", true},               {"0", false},          {"", false},
      {"35620966542870a", false}, {"3562096654287 9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LuhnValid(c.digits), c.want) << c.digits;
}

}  // namespace
}  // namespace inspect
