/*
 * Checks the seeding of the stored holiday years. Seeding takes the year of the given time and the
 * two after it, computes their holidays and compares them with the stored dates. Years lacking a
 * date are written in a single commit that keeps stored names and extra days; when nothing is
 * lacking there is no commit. The cases prepare a year, seed, then read it back or count commits.
 */
#include "core/appointments/holiday_seed.h"

#include <gtest/gtest.h>

#include "core/appointments/holidays.h"
#include "store/store_fixture.h"

namespace quelvo::appointments {
namespace {

constexpr int64_t kMarch2026 = 1772900000000;  // 2026-03-07, any zone

class HolidaySeedTest : public testing::StoreFixture {
 protected:
  // Returns a reference into the stored document, which must exist. Call it again after a write to
  // see the new dates.
  const Map& storedDates(const char* path) const { return store.get(path)->find("dates")->asMap(); }
  void storeYear(const char* path, Map dates) {
    commit({Write::set(path, Map{{"dates", Value(std::move(dates))}})});
  }
};

TEST_F(HolidaySeedTest, FirstStartWritesThreeYearsInOneCommit) {
  seedHolidays(store, kMarch2026);
  // One commit for the three years means they are stored together or not at all.
  EXPECT_EQ(backend.commitCount(), 1);
  ASSERT_EQ(backend.lastOps().size(), 3u);
  EXPECT_EQ(backend.lastOps()[0].path, "holidays/2026");
  EXPECT_EQ(backend.lastOps()[1].path, "holidays/2027");
  EXPECT_EQ(backend.lastOps()[2].path, "holidays/2028");

  const Map& y2026 = storedDates("holidays/2026");
  EXPECT_EQ(y2026.size(), 16u);
  EXPECT_EQ(y2026.find("2026-02-16")->asString(), "Carnaval");
  EXPECT_EQ(y2026.find("2026-02-17")->asString(), "Carnaval");
  EXPECT_EQ(y2026.find("2026-04-03")->asString(), "Viernes Santo");
  EXPECT_EQ(storedDates("holidays/2027").find("2027-03-26")->asString(), "Viernes Santo");
  EXPECT_EQ(json("holidays/2029"), "missing");  // three years ahead: a working day
}

TEST_F(HolidaySeedTest, NothingIsWrittenWhenEveryComputedDateIsStored) {
  seedHolidays(store, kMarch2026);
  seedHolidays(store, kMarch2026);
  EXPECT_EQ(backend.commitCount(), 1);
}

TEST_F(HolidaySeedTest, AYearHoldingEveryDateUnderOtherNamesOrWithExtrasIsLeftAlone) {
  seedHolidays(store, kMarch2026);
  // This 2027 has a renamed holiday and an extra day but lacks no computed date, since the law
  // moves October 12 to the 11th that year. A different name alone must not cause a write.
  Map edited = holidaysForYear(2027);
  edited.set("2027-01-01", "Año Nuevo (editado)");
  edited.set("2027-10-12", "Día de la Diversidad");
  storeYear("holidays/2027", edited);
  const int commits = backend.commitCount();

  seedHolidays(store, kMarch2026);
  EXPECT_EQ(backend.commitCount(), commits);
  EXPECT_EQ(storedDates("holidays/2027").find("2027-01-01")->asString(), "Año Nuevo (editado)");
}

TEST_F(HolidaySeedTest, AYearLackingADateGetsTheUnionKeepingStoredNames) {
  // 16 computed dates less Navidad, plus November 20, which the law moves to the 23rd in 2026,
  // leave 16. Renaming May 25 adds none, so restoring Navidad makes 17.
  Map partial = holidaysForYear(2026);
  partial.erase("2026-12-25");
  partial.set("2026-05-25", "25 de Mayo");
  partial.set("2026-11-20", "Soberanía");
  storeYear("holidays/2026", partial);

  seedHolidays(store, kMarch2026);
  const Map& dates = storedDates("holidays/2026");
  EXPECT_EQ(dates.size(), 17u);
  EXPECT_EQ(dates.find("2026-12-25")->asString(), "Navidad");
  EXPECT_EQ(dates.find("2026-05-25")->asString(), "25 de Mayo");
  EXPECT_EQ(dates.find("2026-11-20")->asString(), "Soberanía");
}

TEST_F(HolidaySeedTest, A2083ViernesSantoOnMalvinasLeavesFifteenDates) {
  // Good Friday falls on April 2 in 2083, the same date as Malvinas. One date holds one name and
  // the later assignment wins, so 16 becomes 15.
  seedHolidays(store, 3575000000000);  // 2083-04-15
  const Map& dates = storedDates("holidays/2083");
  EXPECT_EQ(dates.size(), 15u);
  EXPECT_EQ(dates.find("2083-04-02")->asString(), "Viernes Santo");
}

// A year stored before the holidays moved by law gains them, and the practice's own days and
// worked holidays beside the dates are written back untouched.
TEST_F(HolidaySeedTest, AYearGainingTheMovedHolidaysKeepsThePracticesOwnDays) {
  Map older = holidaysForYear(2026);
  older.erase("2026-06-15");
  older.erase("2026-11-23");
  const Array open{Value("2026-08-17")};
  const Map added{{"2026-07-10", "Puente"}};
  // All three fields are stored because a seeding that wrote back only dates would drop added and
  // openDates.
  commit({Write::set(
      "holidays/2026",
      Map{{"dates", Value(older)}, {"added", Value(added)}, {"openDates", Value(open)}})});

  seedHolidays(store, kMarch2026);
  const Map& dates = storedDates("holidays/2026");
  EXPECT_EQ(dates.find("2026-06-15")->asString(), "Paso a la Inmortalidad del General Güemes");
  EXPECT_EQ(dates.find("2026-11-23")->asString(), "Día de la Soberanía Nacional");
  const Document& document = *store.get("holidays/2026");
  EXPECT_EQ(document.find("added")->asMap().find("2026-07-10")->asString(), "Puente");
  ASSERT_EQ(document.find("openDates")->asArray().size(), 1u);
  EXPECT_EQ(document.find("openDates")->asArray()[0].asString(), "2026-08-17");
}

TEST_F(HolidaySeedTest, AFailedCommitPropagatesAndWritesNothing) {
  // The error must reach the caller, and no year may be left behind.
  backend.failNextCommit("Error de la base local: disco lleno");
  EXPECT_THROW(seedHolidays(store, kMarch2026), HostError);
  EXPECT_EQ(json("holidays/2026"), "missing");
}

}  // namespace
}  // namespace quelvo::appointments
