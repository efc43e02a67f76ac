// PracticeFixture: the small practice of testing/small_practice.h on a fresh store with the
// appointment book's indexes, and the 2026 holidays. "Now" is Friday 2026-02-27 10:00 in Buenos
// Aires; the booked day is Monday 2026-03-02. Helpers book and read, and turn a StoreError into
// "code message" text (StoreFixture). Booking and cancellation requests are written as the maps a
// page sends and read the way the command table reads them, so a case can send a field of the wrong
// kind.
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
#include "testing/small_practice.h"

namespace quelvo::testing {

inline constexpr int64_t kMinuteMillis = 60'000;
inline constexpr int64_t kHourMillis = 60 * kMinuteMillis;

// Wall time in Buenos Aires (UTC-3 all year round).
inline int64_t baMillis(int year, unsigned month, unsigned day, int hour, int minute = 0) {
  return utcMillis(year, month, day, hour + 3, minute);
}

class PracticeFixture : public StoreFixture {
 protected:
  PracticeFixture() {
    appointments::declareStoreLayout(store);
    clock.set(baMillis(2026, 2, 27, 10));
    std::vector<Write> writes = asWrites(smallPractice());
    writes.push_back(Write::set("holidays/2026", Map{{"dates", Map{{"2026-01-01", "Año Nuevo"},
                                                                   {"2026-12-25", "Navidad"}}}}));
    commit(std::move(writes));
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
