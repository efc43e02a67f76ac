// PracticeFixture: a practice on a fresh store with the appointment book's indexes: the
// practice document, professional "p1" (Mondays 09:00–13:00 in 15-minute slots, two overbooks a
// day), a second professional "p2", types "control" (15 min, everyone), "larga" (30 min) and
// "ajena" (p2 only), insurer "osde" with a copay for p1, patients on OSDE and private, and the
// 2026 holidays. "Now" is Friday 2026-02-27 10:00 in Buenos Aires; the booked day is Monday
// 2026-03-02. Helpers book and read, and turn a StoreError into "code message" text. Booking and
// cancellation requests are written as the maps a page sends and read the way the command table
// reads them, so a case can send a field of the wrong kind.
#ifndef QUELVO_TESTS_CORE_APPOINTMENTS_PRACTICE_FIXTURE_H_
#define QUELVO_TESTS_CORE_APPOINTMENTS_PRACTICE_FIXTURE_H_

#include <functional>
#include <string>
#include <type_traits>

#include "core/appointments/booking.h"
#include "core/appointments/store_layout.h"
#include "core/identity/caller.h"
#include "core/store/store_refs.h"
#include "locale/zone_override.h"
#include "store/store_fixture.h"

namespace quelvo::testing {

inline constexpr int64_t kMinuteMillis = 60'000;
inline constexpr int64_t kHourMillis = 60 * kMinuteMillis;
inline constexpr char kPatientDni[] = "30111222";
inline constexpr char kPrivateDni[] = "30111333";

// Wall time in Buenos Aires (UTC-3 all year round).
inline int64_t baMillis(int year, unsigned month, unsigned day, int hour, int minute = 0) {
  return utcMillis(year, month, day, hour + 3, minute);
}

inline Value scheduleRule(int weekday, std::string start, std::string end, double slotMin = 15,
                          double maxOverbooks = 2) {
  return Map{{"weekday", weekday},       {"start", std::move(start)},    {"end", std::move(end)},
             {"slotMin", slotMin},       {"maxOverbooks", maxOverbooks}, {"room", "Consultorio 1"},
             {"validFrom", "2026-01-01"}};
}

class PracticeFixture : public StoreFixture {
 protected:
  PracticeFixture() {
    appointments::declareStoreLayout(store);
    clock.set(baMillis(2026, 2, 27, 10));
    commit({
        Write::set("orgs/local", Map{{"name", "Consultorio Sur"},
                                     {"active", true},
                                     {"phone", "11 4444-5555"},
                                     {"address", "Av. Corrientes 1234, CABA"},
                                     {"settings", Map{{"reminderHoursBefore", 24}}}}),
        Write::set("orgs/local/professionals/p1", professional("Gómez", "Laura", true)),
        Write::set("orgs/local/professionals/p2", professional("Ruiz", "Pablo", true)),
        Write::set("orgs/local/appointmentTypes/control",
                   Map{{"name", "Control"}, {"durationMin", 15}, {"active", true}}),
        Write::set("orgs/local/appointmentTypes/larga",
                   Map{{"name", "Primera vez"}, {"durationMin", 30}, {"active", true}}),
        Write::set("orgs/local/appointmentTypes/ajena", Map{{"name", "Ecografía"},
                                                            {"durationMin", 20},
                                                            {"professionalId", "p2"},
                                                            {"active", true}}),
        Write::set("orgs/local/insurers/osde",
                   Map{{"name", "OSDE"}, {"plans", Array{"210", "310"}}, {"active", true}}),
        Write::set("orgs/local/insurers/vieja", Map{{"name", "Vieja"}, {"active", false}}),
        Write::set(std::string("orgs/local/patients/") + kPatientDni,
                   patient(kPatientDni, "Pérez", "María José", "osde", "OSDE", "+5491123456789")),
        Write::set(std::string("orgs/local/patients/") + kPrivateDni,
                   patient(kPrivateDni, "López", "Juan", "", "", "")),
        Write::set("holidays/2026",
                   Map{{"dates", Map{{"2026-01-01", "Año Nuevo"}, {"2026-12-25", "Navidad"}}}}),
    });
  }

  static Map professional(std::string lastName, std::string firstName, bool active) {
    return Map{{"firstName", std::move(firstName)},
               {"lastName", std::move(lastName)},
               {"specialties", Array{"Cardiología"}},
               {"active", active},
               {"schedule", Array{scheduleRule(1, "09:00", "13:00")}},
               {"insurers", Map{{"osde", Map{{"name", "OSDE"}, {"copay", 1500}}}}}};
  }

  static Map patient(std::string dni, std::string lastName, std::string firstName,
                     const std::string& insurerId, const std::string& insurerName,
                     const std::string& phone) {
    const bool isPrivate = insurerId.empty();
    return Map{{"dni", std::move(dni)},
               {"firstName", std::move(firstName)},
               {"lastName", std::move(lastName)},
               {"phoneE164", phone.empty() ? Value() : Value(phone)},
               {"email", Value()},
               {"insurerId", isPrivate ? Value() : Value(insurerId)},
               {"insurerName", isPrivate ? Value() : Value(insurerName)},
               {"plan", Value()},
               {"memberNumber", isPrivate ? Value() : Value("123-45")},
               {"isPrivate", isPrivate},
               {"noShowCount", 0}};
  }

  void setSchedule(const std::string& professionalId, Array rules) {
    commit({Write::update("orgs/local/professionals/" + professionalId,
                          {FieldUpdate{{"schedule"}, Value(std::move(rules))}})});
  }

  void addException(const std::string& id, std::string kind, int64_t start, int64_t end,
                    std::string professionalId = "p1", std::string reason = "") {
    Map exception{{"kind", std::move(kind)},
                  {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
                  {"endsAt", Timestamp::fromMillis(static_cast<double>(end))}};
    if (!professionalId.empty()) exception.set("professionalId", std::move(professionalId));
    if (!reason.empty()) exception.set("reason", std::move(reason));
    commit({Write::set("orgs/local/exceptions/" + id, std::move(exception))});
  }

  // A booking request for p1 and the OSDE patient, Monday 2026-03-02 at hh:mm, type "control".
  static Map bookingAt(int hour, int minute) {
    return Map{{"professionalId", "p1"},
               {"patientDni", kPatientDni},
               {"startsAt", isoAt(hour, minute)},
               {"typeId", "control"}};
  }
  static std::string isoAt(int hour, int minute) {
    char text[40];
    std::snprintf(text, sizeof text, "2026-03-02T%02d:%02d:00-03:00", hour, minute);
    return text;
  }

  static Map with(Map request, const std::string& key, Value value) {
    request.set(key, std::move(value));
    return request;
  }
  static Map without(Map request, std::string_view key) {
    request.erase(key);
    return request;
  }

  // The text at `key`; missing (or of another kind, which the table refuses first) reads as "".
  static std::string text(const Map& request, std::string_view key) {
    const Value* value = request.find(key);
    return value != nullptr && value->isString() ? value->asString() : std::string();
  }
  // The optional field at `key` as sent: absent or null, a T, or a value of another kind.
  template <typename T>
  static CheckedWhenRead<T> deferred(const Map& request, std::string_view key) {
    const Value* value = request.find(key);
    if (value == nullptr || value->isNull()) return {};
    if constexpr (std::is_same_v<T, std::string>) {
      if (value->isString()) return value->asString();
    } else if constexpr (std::is_same_v<T, double>) {
      if (value->isNumber()) return value->asNumber();
    } else {
      if (value->isBool()) return value->asBool();
    }
    return CheckedWhenRead<T>::wrongKind();
  }
  static appointments::BookingRequest bookingRequest(const Map& request) {
    return {text(request, "professionalId"),
            text(request, "patientDni"),
            text(request, "startsAt"),
            deferred<std::string>(request, "typeId"),
            deferred<double>(request, "durationMin"),
            deferred<bool>(request, "isOverbook"),
            deferred<std::string>(request, "reason"),
            deferred<std::string>(request, "source")};
  }
  static appointments::CancelRequest cancelRequest(const Map& request) {
    return {text(request, "appointmentId"), deferred<std::string>(request, "reason"),
            deferred<bool>(request, "byPatient")};
  }

  // Books and answers the new appointment's id.
  std::string book(const Map& request, const identity::Caller& caller) {
    const Value answer =
        appointments::bookAppointment(db, caller, bookingRequest(request), clock.nowMillis());
    return answer.asMap().find("appointmentId")->asString();
  }
  std::string book(const Map& request) { return book(request, desk); }

  // "code message" of the StoreError `action` throws, or "ok".
  static std::string outcome(const std::function<void()>& action) {
    try {
      action();
    } catch (const StoreError& error) {
      return describe(error);
    }
    return "ok";
  }

  DocumentPtr appointment(const std::string& id) const {
    return store.get("orgs/local/appointments/" + id);
  }

  StoreRefs db{store};
  identity::Caller desk{"u-desk", "local", "SECRETARIA", std::nullopt};
  identity::Caller admin{"u-admin", "local", "ADMIN", std::nullopt};
  identity::Caller doctor{"u-doc", "local", "MEDICO", std::string("p1")};
  identity::Caller unlinkedDoctor{"u-doc2", "local", "MEDICO", std::nullopt};
};

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_APPOINTMENTS_PRACTICE_FIXTURE_H_
