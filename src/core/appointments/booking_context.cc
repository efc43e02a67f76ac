/*
 * Gathers what a booking decision needs from the store and hands it on as plain values.
 * loadBookingContext does its document reads first and refuses afterwards, so the order of its
 * checks alone sets which error answers. The other readers narrow by a store query or a year
 * document, and exceptionsOverlapping finishes its filtering in memory. Times go through
 * timestampField, which answers nothing for a wrong type, so a malformed exception is skipped
 * instead of stopping the read.
 */
#include "core/appointments/booking_context.h"

#include "core/appointments/holiday_calendar.h"
#include "core/appointments/records.h"
#include "core/base/store_error.h"

namespace quelvo::appointments {
namespace {

// An id that cannot name a document of the collection reads as a missing document.
DocumentPtr readById(const StoreRefs& db, std::string_view collection, std::string_view id) {
  if (!isDocumentId(id)) return nullptr;
  return db.doc(documentPath(collection, id)).get().data;
}

}  // namespace

BookingContext loadBookingContext(const StoreRefs& db, std::string_view professionalId,
                                  std::string_view typeId) {
  BookingContext context;
  context.practice = db.doc(kPracticePath).get().data;
  context.professionalId = std::string(professionalId);
  context.professional = readById(db, kProfessionals, professionalId);
  context.typeId = std::string(typeId);
  if (!typeId.empty()) context.type = readById(db, kAppointmentTypes, typeId);

  if (context.practice == nullptr) throw StoreError("not-found", "Consultorio inexistente");
  if (context.professional == nullptr) throw StoreError("not-found", "Profesional inexistente");
  // Only a stored boolean true counts as active; a missing field or another type refuses just as
  // false does.
  const Value* active = context.professional->find("active");
  if (active == nullptr || !active->isBool() || !active->asBool()) {
    throw StoreError("failed-precondition", "El profesional está inactivo");
  }
  // A null type is an error only when one was named; with an empty typeId it stays null and
  // passes.
  if (!typeId.empty() && context.type == nullptr) {
    throw StoreError("not-found", "Tipo de turno inexistente");
  }
  context.schedule = readSchedule(context.professional->find("schedule"));
  return context;
}

std::optional<int64_t> timestampField(const Map& document, std::string_view key) {
  const Value* value = document.find(key);
  if (value == nullptr || !value->isTimestamp()) return std::nullopt;
  return value->asTimestamp().toMillis();
}

std::vector<ScheduleException> exceptionsOverlapping(const StoreRefs& db,
                                                     std::string_view professionalId,
                                                     int64_t fromMillis, int64_t toMillis) {
  const QueryResult endingAfter =
      db.collection(kExceptions)
          .where("endsAt", ">", Timestamp::fromMillis(static_cast<double>(fromMillis)))
          .get();
  std::vector<ScheduleException> found;
  for (const DocSnapshot& snapshot : endingAfter.docs) {
    const Map& document = *snapshot.data;
    const auto start = timestampField(document, "startsAt");
    const auto end = timestampField(document, "endsAt");
    // The query bounds only the end, so the start is tested here. Both edges are exclusive: for
    // 10:00 to 10:30, a block from 10:30 to 11:00 passes the query but is dropped because its
    // start equals toMillis, and one ending at 10:00 is not returned at all.
    if (!start || !end || *start >= toMillis) continue;
    const std::string concerns = storedText(document, "professionalId");
    if (!concerns.empty() && concerns != professionalId) continue;
    found.push_back({std::string(snapshot.id()), storedText(document, "kind"), *start, *end,
                     storedText(document, "reason")});
  }
  return found;
}

QueryResult appointmentsOfDay(const StoreRefs& db, std::string_view professionalId,
                              std::string_view isoDate) {
  return db.collection(kAppointments)
      .where("localDate", "==", Value(isoDate))
      .where("professionalId", "==", Value(professionalId))
      .get();
}

std::optional<std::string> holidayName(const StoreRefs& db, std::string_view isoDate) {
  // The year document is named by the first four characters, so shorter text has none to look up.
  if (isoDate.size() < 4) return std::nullopt;
  const DocSnapshot year = db.doc(documentPath(kHolidays, isoDate.substr(0, 4))).get();
  if (!year.exists()) return std::nullopt;
  return closedDayName(*year.data, isoDate);
}

}  // namespace quelvo::appointments
