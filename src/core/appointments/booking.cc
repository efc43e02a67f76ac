// Booking, cancelling and moving an appointment (see booking.h), kept in one file though it is
// a little over 500 lines: a move is a cancellation and a booking in one transaction, the cells
// changing hands between them, and all three share the checks and the record's writes.
#include "core/appointments/booking.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/appointments/booking_context.h"
#include "core/appointments/records.h"
#include "core/appointments/slot_locks.h"
#include "core/appointments/status.h"
#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/identity/reach.h"
#include "core/locale/date_format.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

constexpr int64_t kMinuteMillis = 60'000;
constexpr int64_t kHourMillis = 60 * kMinuteMillis;
constexpr size_t kPublicTokenBytes = 24;
const std::string kBadLength = "Duración inválida (5 a 240 minutos, múltiplo de 5)";
const std::string kBadField = "Los datos del turno no son válidos.";
const std::string kTaken = "El horario ya está ocupado";
// "lunes 2/3 10:15", the new time in a moved appointment's cancellation reason.
constexpr std::string_view kMovedToPattern = "cccc d/M HH:mm";

// Being noreturn, this ends the calling check: code after `if (!x) refuse(...)` may rely on x, as
// parseStart does when it dereferences the parsed start.
[[noreturn]] void refuse(const char* code, const std::string& message) {
  throw StoreError(code, message);
}

// A missing field and one of another type both become null, so a malformed stored value is not
// copied into a new record.
Value textOrNull(const Map& document, std::string_view key) {
  const Value* value = document.find(key);
  return value != nullptr && value->isString() ? *value : Value();
}

bool isTrue(const Map& document, std::string_view key) {
  const Value* value = document.find(key);
  return value != nullptr && value->isBool() && value->asBool();
}

// An empty result means missing or not a number, which keeps a stored 0 distinct from no value;
// callers choose their own fallback.
std::optional<double> numberIn(const Map& document, std::string_view key) {
  const Value* value = document.find(key);
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  return value->asNumber();
}

Value timestampOf(int64_t millis) { return Timestamp::fromMillis(static_cast<double>(millis)); }

// The request's optional fields that only shape the written appointment, read after every
// rule has passed.
struct BookingDetails {
  bool isOverbook = false;
  std::optional<std::string> reason;
  std::optional<std::string> source;
};

int64_t parseStart(const std::string& text) {
  const auto start = locale::parseIsoStart(text);
  if (!start) refuse("invalid-argument", "Horario inválido");
  const bool wholeMinute = ((*start % kMinuteMillis) + kMinuteMillis) % kMinuteMillis == 0;
  // Slot locks are 5 minutes wide, so a start must fall on a cell boundary: 10:15 is minute 615
  // and passes, 10:17 is minute 617, leaves 2 and is refused.
  if (!wholeMinute || locale::minuteOfDay(*start) % 5 != 0) {
    refuse("invalid-argument", "El horario debe caer en múltiplos de 5 minutos");
  }
  return *start;
}

// The type's length wins over the request's, which is only read without one; 5 to 240 minutes
// in steps of 5.
int64_t bookingLength(const BookingContext& context, const BookingRequest& booking) {
  std::optional<double> minutes =
      context.type != nullptr ? numberIn(*context.type, "durationMin") : std::nullopt;
  // A type whose durationMin is missing or not a number falls back to the request. A type with a
  // number outside the range does not: it is refused below even if the request holds a valid
  // length.
  if (!minutes) minutes = booking.durationMin.read(kBadLength);
  // The fmod test also refuses fractions (47.5 leaves 2.5) and NaN, which passes both range
  // comparisons but gives a remainder unequal to 0. What remains is a whole number, so the cast
  // below loses nothing: 45 minutes become 2,700,000 ms.
  if (!minutes || *minutes < 5 || *minutes > 240 || std::fmod(*minutes, 5) != 0) {
    refuse("invalid-argument", kBadLength);
  }
  return static_cast<int64_t>(*minutes) * kMinuteMillis;
}

void checkTypeFits(const BookingContext& context) {
  if (context.type == nullptr) return;
  const std::string owner = storedText(*context.type, "professionalId");
  // A type that names no professional fits all of them; only a type owned by someone else is
  // refused.
  if (!owner.empty() && owner != context.professionalId) {
    refuse("invalid-argument", "Ese tipo de turno no corresponde al profesional");
  }
}

// Hours, extra hours and blocks; answers the rule that holds the appointment, if any.
std::optional<ScheduleRule> checkOpening(const StoreRefs& db, const BookingContext& context,
                                         int64_t start, int64_t end) {
  const auto exceptions = exceptionsOverlapping(db, context.professionalId, start, end);
  auto rule = ruleCovering(context.schedule, start, end);
  bool inExtraHours = false;
  for (const ScheduleException& exception : exceptions) {
    if (exception.isExtra() && exception.startMillis <= start && exception.endMillis >= end) {
      inExtraHours = true;
      break;
    }
  }
  if (!rule && !inExtraHours) refuse("failed-precondition", "Fuera del horario de atención");
  for (const ScheduleException& exception : exceptions) {
    if (exception.isExtra()) continue;
    std::string message = "Agenda bloqueada";
    if (!exception.reason.empty()) message += ": " + exception.reason;
    refuse("failed-precondition", message);
  }
  return rule;
}

// Overbooks of the day count whichever rule they lie in; cancelled ones do not.
void checkOverbookQuota(const StoreRefs& db, const BookingContext& context,
                        const std::optional<ScheduleRule>& rule, const std::string& localDate) {
  const double quota = rule && rule->maxOverbooks ? *rule->maxOverbooks : 0;
  int taken = 0;
  for (const DocSnapshot& snapshot :
       appointmentsOfDay(db, context.professionalId, localDate).docs) {
    const Map& appointment = *snapshot.data;
    if (isTrue(appointment, "isOverbook") && !isCancelled(storedText(appointment, "status"))) {
      ++taken;
    }
  }
  if (taken >= quota) refuse("failed-precondition", "No quedan sobreturnos para ese día");
}

// Filled step by step in checkBooking. `room` stays empty when no schedule rule covers the time,
// and `lockIds` stays empty for an overbook.
struct NewAppointment {
  std::string id;
  int64_t start = 0;
  int64_t end = 0;
  std::string localDate;
  std::optional<std::string> room;
  std::vector<std::string> lockIds;
};

// The copay of the professional's accepted-insurer entry for the insurer, or null.
Value copayFor(const Map& professional, const Value& insurerId) {
  if (!insurerId.isString()) return Value();
  const Value* accepted = professional.find("insurers");
  if (accepted == nullptr || !accepted->isMap()) return Value();
  const Value* entry = accepted->asMap().find(insurerId.asString());
  if (entry == nullptr || !entry->isMap()) return Value();
  const auto amount = numberIn(entry->asMap(), "copay");
  // Tests whether an amount is present, not its value, so a stored copay of 0 is recorded as 0 and
  // not as null.
  return amount ? Value(*amount) : Value();
}

// The practice's reminder lead in hours; 24 when the setting is absent.
double reminderHoursBefore(const Map& practice) {
  const Value* settings = practice.find("settings");
  if (settings == nullptr || !settings->isMap()) return 24;
  // A setting that is not a number also gives 24, while a stored 0 is kept and puts the reminder
  // at the start time itself.
  return numberIn(settings->asMap(), "reminderHoursBefore").value_or(24);
}

Map appointmentRecord(const NewAppointment& fresh, const BookingRequest& booking,
                      const BookingDetails& details, const BookingContext& context,
                      const identity::Caller& caller, const Map& patient, int64_t now) {
  const int64_t reminderDue =
      fresh.start - std::llround(reminderHoursBefore(*context.practice) * kHourMillis);
  Array lockIds(fresh.lockIds.begin(), fresh.lockIds.end());
  std::string source = details.source.value_or("");
  if (source.empty()) source = caller.role == "MEDICO" ? "MEDICO" : "SECRETARIA";

  Map record{
      {"professionalId", context.professionalId},
      {"professionalName", storedName(*context.professional)},
      {"patientDni", booking.patientDni},
      {"patientName", storedName(patient)},
      {"patientPhone", textOrNull(patient, "phoneE164")},
      {"typeId", context.type != nullptr ? Value(context.typeId) : Value()},
      {"typeName", context.type != nullptr ? textOrNull(*context.type, "name") : Value()},
      {"room", fresh.room ? Value(*fresh.room) : Value()},
      {"startsAt", timestampOf(fresh.start)},
      {"endsAt", timestampOf(fresh.end)},
      {"localDate", fresh.localDate},
      {"status", kReservado},
      {"source", source},
      {"isOverbook", details.isOverbook},
      {"lockIds", std::move(lockIds)},
      // Set from appointmentCoverage below, in this place of the record.
      {"insurerId", Value()},
      {"insurerName", Value()},
      {"memberNumber", Value()},
      {"plan", Value()},
      {"copay", Value()},
      {"reason", details.reason ? Value(*details.reason) : Value()},
      {"reminderDueAt", timestampOf(reminderDue)},
      // Booked inside the reminder window: it counts as reminded, so no reminder goes out.
      {"reminderSentAt", reminderDue > now ? Value() : timestampOf(now)},
      {"createdBy", caller.uid},
      {"updatedBy", caller.uid},
      {"createdAt", FieldTransform::serverTimestamp()},
      {"updatedAt", FieldTransform::serverTimestamp()},
  };
  for (auto&& [key, value] : appointmentCoverage(patient, *context.professional)) {
    record.set(std::string(key), value);
  }
  return record;
}

}  // namespace

Map appointmentCoverage(const Map& patient, const Map& professional) {
  const bool isPrivate = isTrue(patient, "isPrivate");
  const Value insurerId = isPrivate ? Value() : textOrNull(patient, "insurerId");
  return Map{
      {"insurerId", insurerId},
      {"insurerName", isPrivate ? Value("Particular") : textOrNull(patient, "insurerName")},
      {"memberNumber", isPrivate ? Value() : textOrNull(patient, "memberNumber")},
      {"plan", isPrivate ? Value() : textOrNull(patient, "plan")},
      {"copay", copayFor(professional, insurerId)},
  };
}

void assertCanManageAppointments(const identity::Caller& caller, std::string_view professionalId) {
  if (identity::changesAppointmentsOf(caller, professionalId)) return;
  refuse("permission-denied", "No tenés permiso para gestionar turnos de este profesional");
}

namespace {

// A booking whose rules have all passed: what the transaction writes.
struct CheckedBooking {
  NewAppointment fresh;
  BookingContext context;
  BookingDetails details;
  std::string token;
};

// Every check of a booking before its patient and cells, in their fixed order; run inside the
// booking's transaction.
CheckedBooking checkBooking(const StoreRefs& db, const identity::Caller& caller,
                            const BookingRequest& booking, int64_t nowMillis) {
  if (booking.professionalId.empty() || booking.patientDni.empty() || booking.startsAt.empty()) {
    refuse("invalid-argument", kBookingMissingData);
  }
  assertCanManageAppointments(caller, booking.professionalId);
  NewAppointment fresh;
  fresh.start = parseStart(booking.startsAt);
  if (fresh.start < nowMillis) {
    refuse("failed-precondition", "No se pueden dar turnos en el pasado");
  }
  BookingContext context =
      loadBookingContext(db, booking.professionalId, booking.typeId.read(kBadField).value_or(""));
  checkTypeFits(context);
  fresh.end = fresh.start + bookingLength(context, booking);
  fresh.localDate = locale::isoDateOf(fresh.start);
  if (auto holiday = holidayName(db, fresh.localDate)) {
    refuse("failed-precondition", "Es feriado: " + *holiday);
  }
  const auto rule = checkOpening(db, context, fresh.start, fresh.end);
  if (rule) fresh.room = rule->room;
  BookingDetails details;
  details.isOverbook = booking.isOverbook.read(kBadField).value_or(false);
  if (details.isOverbook) {
    checkOverbookQuota(db, context, rule, fresh.localDate);
  } else {
    fresh.lockIds = slotLockIds(booking.professionalId, fresh.start, fresh.end);
  }
  details.reason = booking.reason.read(kBadField);
  details.source = booking.source.read(kBadField);
  fresh.id = autoId();
  return CheckedBooking{std::move(fresh), std::move(context), std::move(details),
                        randomToken(kPublicTokenBytes, "base64url")};
}

// The reads a booking's transaction makes: the patient first, then every slot lock.
std::vector<DocRef> bookingReads(const StoreRefs& db, const BookingRequest& booking,
                                 const CheckedBooking& checked) {
  if (!isDocumentId(booking.patientDni)) refuse("not-found", "Paciente inexistente");
  std::vector<DocRef> reads = {db.doc(documentPath(kPatients, booking.patientDni))};
  for (const std::string& lockId : checked.fresh.lockIds) {
    reads.push_back(db.doc(documentPath(kSlotLocks, lockId)));
  }
  return reads;
}

// Refuses a booking whose reads (the patient first, then every lock) show the patient missing or
// a cell taken, unless `released` holds that cell (given up in the same commit).
void checkBookingReads(const CheckedBooking& checked, const std::vector<DocSnapshot>& found,
                       const std::vector<std::string>& released) {
  if (!found[0].exists()) refuse("not-found", "Paciente inexistente");
  const NewAppointment& fresh = checked.fresh;
  for (size_t i = 1; i < found.size(); ++i) {
    const bool isReleased =
        std::find(released.begin(), released.end(), fresh.lockIds[i - 1]) != released.end();
    if (found[i].exists() && !isReleased) refuse("already-exists", kTaken);
  }
}

// Queues the appointment, its locks, its public link and its audit entry. `found` answers
// `reads`; a lock already taken refuses the booking unless `released` holds it (the cells an
// appointment being moved gives up in the same commit), in which case it is overwritten.
// `extraFields` go into the appointment's record after its own.
void queueBooking(const StoreRefs& db, Transaction& transaction, const identity::Caller& caller,
                  const BookingRequest& booking, const CheckedBooking& checked,
                  const std::vector<DocRef>& reads, const std::vector<DocSnapshot>& found,
                  const std::vector<std::string>& released, int64_t nowMillis,
                  const Map& extraFields = {}) {
  checkBookingReads(checked, found, released);
  const NewAppointment& fresh = checked.fresh;
  Map record = appointmentRecord(fresh, booking, checked.details, checked.context, caller,
                                 *found[0].data, nowMillis);
  for (const auto& [key, value] : extraFields) record.set(std::string(key), value);
  transaction.create(db.doc(documentPath(kAppointments, fresh.id)), std::move(record));
  for (size_t i = 1; i < reads.size(); ++i) {
    if (found[i].exists()) {
      transaction.set(reads[i], slotLockRecord(fresh.id));
    } else {
      transaction.create(reads[i], slotLockRecord(fresh.id));
    }
  }
  transaction.create(db.doc(documentPath(kPublicLinks, checked.token)),
                     publicLinkRecord(fresh.id, locale::plusPracticeDays(fresh.end, 1)));
  transaction.create(db.collection(kAuditLog).doc(),
                     auditRecord(caller.uid, "appointment.create", fresh.id));
}

// Runs `body` as one transaction and answers what it answers; a cell taken by a commit the
// reads did not see shows up as a create of an existing lock.
Value runBookingTransaction(const StoreRefs& db, const std::function<Value(Transaction&)>& body) {
  try {
    return db.runTransaction(body);
  } catch (const StoreError& error) {
    if (error.hasCode(StoreError::kAlreadyExistsOnCreate)) refuse("already-exists", kTaken);
    throw;
  }
}

// The stored lock ids of an appointment, those that can name a document.
std::vector<std::string> storedLockIds(const Map& appointment) {
  std::vector<std::string> ids;
  const Value* lockIds = appointment.find("lockIds");
  // A missing or malformed list reads as no locks, so cancelling such an appointment still works
  // and simply removes none.
  if (lockIds == nullptr || !lockIds->isArray()) return ids;
  for (const Value& lockId : lockIds->asArray()) {
    if (lockId.isString() && isDocumentId(lockId.asString())) ids.push_back(lockId.asString());
  }
  return ids;
}

// Refuses an appointment that may not be cancelled by this caller.
void checkCancellable(const identity::Caller& caller, const Map& appointment) {
  // Permission comes before status, so a caller without rights gets the same refusal whatever
  // state the appointment is in.
  assertCanManageAppointments(caller, storedText(appointment, "professionalId"));
  const std::string status = storedText(appointment, "status");
  if (isCancelled(status)) refuse("failed-precondition", "El turno ya estaba cancelado");
  if (status == kEnAtencion || status == kAtendido) {
    refuse("failed-precondition", "No se puede cancelar un turno ya atendido");
  }
}

// Queues the cancellation of a checked appointment: its status and reason, its locks deleted
// except those in `kept` (taken over in the same commit), and the audit entry.
void queueCancellation(const StoreRefs& db, Transaction& transaction,
                       const identity::Caller& caller, const DocRef& ref,
                       const std::string& appointmentId, const Map& appointment,
                       const std::optional<std::string>& reason, bool byPatient,
                       const std::vector<std::string>& kept, const std::string& movedTo = {}) {
  Map fields{{"status", byPatient ? kCanceladoPaciente : kCanceladoConsultorio},
             {"cancelReason", reason ? Value(*reason) : Value()},
             {"lockIds", Array()},
             {"updatedBy", caller.uid},
             {"updatedAt", FieldTransform::serverTimestamp()}};
  // A move leaves the old appointment cancelled and naming the one that took its place, so the
  // patient's history reads it as a move, not as a cancellation.
  if (!movedTo.empty()) fields.set("movedTo", movedTo);
  transaction.update(ref, fields);
  for (const std::string& lockId : storedLockIds(appointment)) {
    if (std::find(kept.begin(), kept.end(), lockId) != kept.end()) continue;
    transaction.remove(db.doc(documentPath(kSlotLocks, lockId)));
  }
  transaction.createAtNewPath(db.collection(kAuditLog).doc(),
                              auditRecord(caller.uid, "appointment.cancel", appointmentId));
}

// The appointment's length in minutes from its stored times; 0 when they are missing.
double storedLengthMinutes(const Map& appointment) {
  const auto start = timestampField(appointment, "startsAt");
  const auto end = timestampField(appointment, "endsAt");
  if (!start || !end) return 0;
  // whole minutes: stored times are whole minutes apart
  return static_cast<double>((*end - *start) / kMinuteMillis);  // NOLINT(bugprone-integer-division)
}

}  // namespace

// Every rule of a booking (hours, holidays, blocks, extra hours, the overbook quota, the cells)
// is checked inside the one section that writes it, on the state that section sees: a block or
// another desk's booking committed meanwhile makes the section run again, checks and all.
Value bookAppointment(const StoreRefs& db, const identity::Caller& caller,
                      const BookingRequest& booking, int64_t nowMillis) {
  return runBookingTransaction(db, [&](Transaction& transaction) -> Value {
    const CheckedBooking checked = checkBooking(db, caller, booking, nowMillis);
    const std::vector<DocRef> reads = bookingReads(db, booking, checked);
    const std::vector<DocSnapshot> found = transaction.getAll(reads);
    queueBooking(db, transaction, caller, booking, checked, reads, found, {}, nowMillis);
    return Map{{"appointmentId", checked.fresh.id}, {"publicToken", checked.token}};
  });
}

Value cancelAppointment(const StoreRefs& db, const identity::Caller& caller,
                        const CancelRequest& request) {
  const std::string& appointmentId = request.appointmentId;
  if (appointmentId.empty()) refuse("invalid-argument", kNoAppointmentMessage);

  db.runTransaction([&](Transaction& transaction) {
    if (!isDocumentId(appointmentId)) refuse("not-found", "Turno inexistente");
    const DocRef ref = db.doc(documentPath(kAppointments, appointmentId));
    const DocSnapshot snapshot = transaction.get(ref);
    if (!snapshot.exists()) refuse("not-found", "Turno inexistente");
    checkCancellable(caller, *snapshot.data);
    const auto reason = request.reason.read(kBadField);
    const bool byPatient = request.byPatient.read(kBadField).value_or(false);
    queueCancellation(db, transaction, caller, ref, appointmentId, *snapshot.data, reason,
                      byPatient, {});
  });
  return Value();
}

Value moveAppointment(const StoreRefs& db, const identity::Caller& caller,
                      const MoveRequest& request, int64_t nowMillis) {
  const std::string& appointmentId = request.appointmentId;
  if (appointmentId.empty()) refuse("invalid-argument", kNoAppointmentMessage);
  if (!isDocumentId(appointmentId)) refuse("not-found", "Turno inexistente");
  const DocRef ref = db.doc(documentPath(kAppointments, appointmentId));

  // The old appointment, the new time's rules and both appointments' cells, all on the state the
  // one section that writes them sees.
  return runBookingTransaction(db, [&](Transaction& transaction) -> Value {
    const DocSnapshot before = transaction.get(ref);
    if (!before.exists()) refuse("not-found", "Turno inexistente");
    checkCancellable(caller, *before.data);

    // The same patient, and unless the request says otherwise the same professional and type
    // (or, without a type, the same length), booked as a regular appointment.
    const Map& old = *before.data;
    BookingRequest booking;
    booking.professionalId = request.professionalId.read(kBadField).value_or("");
    if (booking.professionalId.empty()) booking.professionalId = storedText(old, "professionalId");
    booking.patientDni = storedText(old, "patientDni");
    booking.startsAt = request.startsAt;
    std::string typeId = request.typeId.read(kBadField).value_or("");
    if (typeId.empty()) typeId = storedText(old, "typeId");
    if (!typeId.empty()) booking.typeId = typeId;
    booking.durationMin = storedLengthMinutes(old);
    if (const Value* reason = old.find("reason"); reason != nullptr && reason->isString()) {
      booking.reason = reason->asString();
    }
    const bool byPatient = request.byPatient.read(kBadField).value_or(false);
    const CheckedBooking checked = checkBooking(db, caller, booking, nowMillis);
    const std::string cancelReason =
        "Reprogramado al " + locale::formatInPractice(checked.fresh.start, kMovedToPattern);

    const std::vector<DocRef> reads = bookingReads(db, booking, checked);
    const std::vector<DocSnapshot> found = transaction.getAll(reads);
    // Cells the old appointment holds and the new one needs change hands instead of being
    // deleted and created again.
    const std::vector<std::string> released = storedLockIds(old);
    std::vector<std::string> kept;
    for (const std::string& lockId : checked.fresh.lockIds) {
      if (std::find(released.begin(), released.end(), lockId) != released.end()) {
        kept.push_back(lockId);
      }
    }
    queueCancellation(db, transaction, caller, ref, appointmentId, old, cancelReason, byPatient,
                      kept, checked.fresh.id);
    queueBooking(db, transaction, caller, booking, checked, reads, found, released, nowMillis);
    return Map{{"appointmentId", checked.fresh.id}, {"publicToken", checked.token}};
  });
}

void checkBookingIn(const StoreRefs& db, Transaction& transaction, const identity::Caller& caller,
                    const BookingRequest& request, int64_t nowMillis,
                    const std::vector<std::string>& released) {
  const CheckedBooking checked = checkBooking(db, caller, request, nowMillis);
  checkBookingReads(checked, transaction.getAll(bookingReads(db, request, checked)), released);
}

Value queueBookingIn(const StoreRefs& db, Transaction& transaction, const identity::Caller& caller,
                     const BookingRequest& request, int64_t nowMillis,
                     const std::vector<std::string>& released, const Map& extraFields) {
  const CheckedBooking checked = checkBooking(db, caller, request, nowMillis);
  const std::vector<DocRef> reads = bookingReads(db, request, checked);
  queueBooking(db, transaction, caller, request, checked, reads, transaction.getAll(reads),
               released, nowMillis, extraFields);
  return Map{{"appointmentId", checked.fresh.id},
             {"publicToken", checked.token},
             {"lockIds", Array(checked.fresh.lockIds.begin(), checked.fresh.lockIds.end())}};
}

std::vector<std::string> queueCancellationIn(const StoreRefs& db, Transaction& transaction,
                                             const identity::Caller& caller,
                                             const std::string& appointmentId,
                                             const std::optional<std::string>& reason,
                                             bool byPatient, const std::vector<std::string>& kept,
                                             const std::string& movedTo) {
  if (!isDocumentId(appointmentId)) refuse("not-found", "Turno inexistente");
  const DocRef ref = db.doc(documentPath(kAppointments, appointmentId));
  const DocSnapshot snapshot = transaction.get(ref);
  if (!snapshot.exists()) refuse("not-found", "Turno inexistente");
  checkCancellable(caller, *snapshot.data);
  queueCancellation(db, transaction, caller, ref, appointmentId, *snapshot.data, reason, byPatient,
                    kept, movedTo);
  return storedLockIds(*snapshot.data);
}

void rethrowBookingFailure(const StoreError& error) {
  if (error.hasCode(StoreError::kAlreadyExistsOnCreate)) refuse("already-exists", kTaken);
  throw error;
}

}  // namespace quelvo::appointments
