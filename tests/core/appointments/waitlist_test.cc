/*
 * Adds, lists, matches and offers waiting-list entries, and checks the Spanish texts that staff
 * and patients read. An entry says which patient waits, for whom and when it suits them; a freed
 * time is then matched against the entries, and a match carries an offer that can be opened as a
 * link and recorded on the entry. The tests share the fixture's clock, which decides the order of
 * entries and whether a time has passed.
 */
#include "core/appointments/waitlist.h"

#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"
#include "core/store/json.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;

// Entries are added an hour apart so "oldest first" is seen; the freed times are on Monday
// 2026-03-02, p1's working day.
class WaitlistTest : public testing::PracticeFixture {
 protected:
  // Moves the clock before adding, so no two entries share a time and their order is certain. A
  // null caller stands for the front desk. Answers the new entry's id, and lets a refusal through
  // as an exception.
  std::string add(WaitlistAddRequest request, const identity::Caller* caller = nullptr) {
    clock.advance(testing::kHourMillis);
    return waitlistAdd(db, caller ? *caller : desk, request, clock.nowMillis())
        .asMap()
        .find("id")
        ->asString();
  }
  // The refusal as "code message", or "ok" when the entry was added. The clock moves on an hour
  // either way.
  std::string addOutcome(WaitlistAddRequest request, const identity::Caller* caller = nullptr) {
    return outcome([&] { add(std::move(request), caller); });
  }
  // An empty `professionalId` leaves the field unset, which means that any professional will do.
  static WaitlistAddRequest forPatient(std::string dni, std::string professionalId = "p1") {
    WaitlistAddRequest request;
    request.patientDni = std::move(dni);
    if (!professionalId.empty()) request.professionalId = std::move(professionalId);
    return request;
  }
  // The ids of the entries a freed time fits, in the order answered, so a test can compare the
  // order too. With no `minutes` the length of the freed time is unknown.
  std::vector<std::string> matchesAt(int hour, int minute, std::optional<double> minutes = 15,
                                     std::string professionalId = "p1") {
    std::vector<std::string> ids;
    const WaitlistMatchRequest request{std::move(professionalId), isoAt(hour, minute), minutes};
    const Value matches = waitlistMatches(db, desk, request, clock.nowMillis());
    for (const Value& match : matches.asArray()) {
      ids.push_back(match.asMap().find("id")->asString());
    }
    return ids;
  }
};

TEST_F(WaitlistTest, AnEntryIsStoredWithWhatSuitsThePatientInWords) {
  WaitlistAddRequest request = forPatient(testing::kPatientDni);
  request.typeId = "larga";
  request.fromDate = "2026-03-02";
  request.toDate = "2026-03-15";
  // Out of order and with a repeat on purpose: the entry is stored as [1,3].
  request.weekdays = Array{3, 1, 1};
  request.fromTime = "14:00";
  request.toTime = "18:00";
  // The spaces around the note are trimmed before it is stored.
  request.note = "  Prefiere la tarde ";
  const std::string id = add(request);
  const Value listed = waitlistList(db, desk, "", clock.nowMillis());
  ASSERT_EQ(listed.asArray().size(), 1u);
  const Map& entry = listed.asArray()[0].asMap();
  EXPECT_EQ(entry.find("id")->asString(), id);
  EXPECT_EQ(entry.find("patientName")->asString(), "Pérez, María José");
  EXPECT_EQ(entry.find("professionalName")->asString(), "Gómez, Laura");
  EXPECT_EQ(entry.find("typeName")->asString(), "Primera vez");
  // The length comes from the chosen type, not from the request.
  EXPECT_EQ(entry.find("durationMin")->asNumber(), 30);
  EXPECT_EQ(encodeValue(*entry.find("weekdays")), "[1,3]");
  EXPECT_EQ(entry.find("note")->asString(), "Prefiere la tarde");
  // Weekdays, hours and dates are put into words and joined in that order.
  EXPECT_EQ(entry.find("when")->asString(),
            "Lunes y miércoles · de 14:00 a 18:00 · del 2/3 al 15/3");
  EXPECT_FALSE(entry.find("expired")->asBool());
  EXPECT_TRUE(entry.find("lastOffer")->isNull());

  EXPECT_TRUE(waitlistRemove(db, desk, id).isNull());
  EXPECT_TRUE(waitlistList(db, desk, "", clock.nowMillis()).asArray().empty());
  // Removing an entry twice is refused, so someone working from an old list learns that it has
  // gone.
  EXPECT_EQ(outcome([&] { waitlistRemove(db, desk, id); }),
            "not-found Esa persona ya no está en la lista de espera.");
}

TEST_F(WaitlistTest, Refusals) {
  // Starts from a valid request and changes one thing, so each case can fail for that reason
  // alone. Inside this test it hides the fixture's `with`.
  auto with = [](auto change) {
    WaitlistAddRequest request = forPatient(testing::kPatientDni);
    change(request);
    return request;
  };
  struct Case {
    const char* name;
    WaitlistAddRequest request;
    std::string outcome;
  };
  // Several cases sit on an edge: 30 February is well formed but no real date, weekday 0 lies just
  // under the range, and a note of 201 characters is one over the limit.
  const Case cases[] = {
      {"no patient", forPatient("99999999"), "not-found Paciente inexistente"},
      {"no professional", forPatient(testing::kPatientDni, "p9"),
       "not-found Profesional inexistente"},
      {"another's type", with([](auto& r) { r.typeId = "ajena"; }),
       "invalid-argument Ese tipo de turno no corresponde al profesional"},
      {"bad date", with([](auto& r) { r.fromDate = "2026-02-30"; }),
       "invalid-argument La fecha «desde» no es válida."},
      {"dates reversed", with([](auto& r) {
         r.fromDate = "2026-03-10";
         r.toDate = "2026-03-05";
       }),
       "invalid-argument La fecha «hasta» es anterior a la «desde»."},
      {"past", with([](auto& r) { r.toDate = "2026-02-01"; }),
       "invalid-argument La fecha «hasta» ya pasó."},
      {"weekday 0", with([](auto& r) { r.weekdays = Array{Value(0)}; }),
       "invalid-argument Los días tienen que ser de 1 (lunes) a 7 (domingo)."},
      {"weekday text", with([](auto& r) { r.weekdays = Array{"lunes"}; }),
       "invalid-argument Los días tienen que ser de 1 (lunes) a 7 (domingo)."},
      {"hours reversed", with([](auto& r) {
         r.fromTime = "18:00";
         r.toTime = "14:00";
       }),
       "invalid-argument La hora «hasta» tiene que ser después de la «desde»."},
      {"bad hour", with([](auto& r) { r.toTime = "25:00"; }),
       "invalid-argument La hora «hasta» no es válida."},
      {"long note", with([](auto& r) { r.note = std::string(201, 'a'); }),
       "invalid-argument La nota es demasiado larga (hasta 200 caracteres)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(addOutcome(c.request), c.outcome);
  }
  // No refused request left an entry behind, so the first valid one below cannot be taken for a
  // repeat.
  EXPECT_TRUE(store.list(kWaitlist).empty());

  add(forPatient(testing::kPatientDni));
  // A repeat is the same patient waiting for the same professional. The same patient may wait for
  // p2 as well.
  EXPECT_EQ(addOutcome(forPatient(testing::kPatientDni)),
            "failed-precondition Pérez, María José ya está en la lista de espera de Gómez, Laura.");
  EXPECT_EQ(addOutcome(forPatient(testing::kPatientDni, "p2")), "ok");
  // A professional keeps only their own record's list.
  EXPECT_EQ(addOutcome(forPatient(testing::kPrivateDni, "p2"), &doctor),
            "permission-denied No tenés permiso para la lista de espera de este profesional");
  // An entry open to any professional reaches beyond the doctor's own list, so it is refused like
  // one for p2.
  EXPECT_EQ(addOutcome(forPatient(testing::kPrivateDni, ""), &doctor),
            "permission-denied No tenés permiso para la lista de espera de este profesional");
  EXPECT_EQ(addOutcome(forPatient(testing::kPrivateDni), &doctor), "ok");
  // Three entries are stored by now. The doctor sees the two for p1 and not the one for p2.
  EXPECT_EQ(waitlistList(db, doctor, "", clock.nowMillis()).asArray().size(), 2u);
}

// Which entries a freed time fits, oldest first.
TEST_F(WaitlistTest, AFreedTimeFitsTheEntriesItSuitsOldestFirst) {
  // The entries are added in the order in which they must be answered. Ids are kept for the three
  // that can fit a time of p1's; the others are there to be left out.
  const std::string anyone = add(forPatient(testing::kPrivateDni, ""));
  WaitlistAddRequest mornings = forPatient(testing::kPatientDni);
  mornings.fromTime = "09:00";
  mornings.toTime = "10:00";
  mornings.weekdays = Array{1};
  const std::string morning = add(mornings);
  WaitlistAddRequest longer = forPatient("30111444");
  // The patient has to be stored before the entry is added, since an unknown one is refused.
  commit({Write::set("orgs/local/patients/30111444",
                     testing::patientRecord("30111444", "Sosa", "Ana", "", "", "+5491155556666"))});
  longer.typeId = "larga";
  const std::string later = add(longer);
  add(forPatient("30111444", "p2"));
  commit(
      {Write::set("orgs/local/patients/30111555",
                  testing::patientRecord("30111555", "Vera", "Luis", "", "", "+5491155557777"))});
  WaitlistAddRequest tuesdays = forPatient("30111555");
  // The freed times are all on a Monday, so this entry fits none of them.
  tuesdays.weekdays = Array{2};
  add(tuesdays);
  WaitlistAddRequest fromWednesday = forPatient("30111555", "p2");
  fromWednesday.fromDate = "2026-03-04";
  add(fromWednesday);

  struct Case {
    const char* name;
    int hour, minute;
    std::optional<double> minutes;
    std::vector<std::string> fits;
  };
  // From 9:30, 15 minutes end at 9:45, inside the morning entry's 9:00 to 10:00 but too short for
  // the 30 minutes of "larga". From 9:50 they end at 10:05, past its limit. With no length given,
  // neither the end nor the 30 minutes can rule anyone out. Half an hour at 11:00 is just enough
  // for "larga" and too late for the morning entry.
  const Case cases[] = {
      {"a morning quarter: too short for a long type", 9, 30, 15, {anyone, morning}},
      {"ends past 10:00", 9, 50, 15, {anyone}},
      {"no length: the start and the type decide", 9, 45, std::nullopt, {anyone, morning, later}},
      {"half an hour at 11", 11, 0, 30, {anyone, later}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchesAt(c.hour, c.minute, c.minutes), c.fits);
  }
  // Another professional's time: only who takes anyone, and who waits for that one from then
  // on (not before its first date).
  EXPECT_EQ(matchesAt(9, 30, 15, "p2").size(), 2u);
  // A patient with an appointment at that time is not offered it, nor is the patient who just
  // gave that very time back.
  book(with(bookingAt(9, 30), "patientDni", testing::kPrivateDni));
  // The patient booked at 9:30 is the one of the `anyone` entry, which drops out and leaves the
  // morning one.
  EXPECT_EQ(matchesAt(9, 30, 15), (std::vector<std::string>{morning}));
  const std::string given = book(bookingAt(9, 45));
  // The morning entry would fit from 9:45 to 10:00, but its patient is the one who cancelled. The
  // patient booked at 9:30 is free again by 9:45, so `anyone` is back.
  cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", given}, {"byPatient", true}}));
  EXPECT_EQ(matchesAt(9, 45, 15), (std::vector<std::string>{anyone}));
  // A time already begun fits nobody.
  clock.set(baMillis(2026, 3, 2, 9, 31));
  EXPECT_TRUE(matchesAt(9, 30, 15).empty());
}

TEST_F(WaitlistTest, TheOfferNamesTheTimeAndOpensFromTheStoredPhone) {
  const std::string id = add(forPatient(testing::kPatientDni));
  const Value matches = waitlistMatches(db, desk, {"p1", isoAt(10, 15), 15.0}, clock.nowMillis());
  ASSERT_EQ(matches.asArray().size(), 1u);
  const Map& offer = matches.asArray()[0].asMap().find("offer")->asMap();
  EXPECT_EQ(offer.find("text")->asString(),
            "Hola María:\n\nSe liberó un turno con Laura Gómez:\n\n"
            "📅 Lunes 2 de marzo a las 10:15 hs\n\n"
            "Estabas en nuestra lista de espera. Si te sirve, respondé este mensaje y te lo "
            "reservamos.\n\nConsultorio Sur");
  EXPECT_TRUE(offer.find("whatsapp")->asBool());

  // The request carries no phone number: the link takes it from the patient's record.
  const WaitlistOfferRequest request{id, "p1", isoAt(10, 15)};
  const std::string link = waitlistOfferLink(db, desk, request, clock.nowMillis());
  // `rfind` with position 0 asks whether the link starts with this text. The prefix stops before
  // the accented letter of the name.
  EXPECT_EQ(link.rfind("https://wa.me/5491123456789?text=Hola%20Mar", 0), 0u) << link;
  recordWaitlistOffer(db, desk, request, clock.nowMillis());
  const Value entries = waitlistList(db, desk, "", clock.nowMillis());
  const Map& lastOffer = entries.asArray()[0].asMap().find("lastOffer")->asMap();
  // The entry keeps the time that was offered, not the moment of offering.
  EXPECT_EQ(lastOffer.find("time")->asString(), "lun 2/3 10:15");

  // Without a mobile the offer says so and opens nothing.
  const std::string noPhone = add(forPatient(testing::kPrivateDni));
  // The private patient has no mobile on record, so no link is built.
  EXPECT_EQ(outcome([&] {
              waitlistOfferLink(db, desk, {noPhone, "p1", isoAt(10, 15)}, clock.nowMillis());
            }),
            "failed-precondition No tiene celular cargado: llamalo por teléfono.");
}

}  // namespace
}  // namespace quelvo::appointments
