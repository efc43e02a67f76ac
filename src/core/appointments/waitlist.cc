/*
 * Keeps a list of patients waiting for a time and matches it against a freed one. An entry holds a
 * patient, optional limits (professional, type, dates, weekdays, hours) and copies of the names
 * and length taken when it was added. For a freed time, the entries the caller may see are
 * filtered oldest first, and each match carries the text of an offer. Building the WhatsApp link
 * writes nothing; noting the offer on the entry is a separate call. Booking from the list creates
 * the appointment and removes the entry in one transaction, so a refused booking leaves the
 * patient waiting.
 */
#include "core/appointments/waitlist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/activity/activity_recorder.h"
#include "core/appointments/booking.h"
#include "core/appointments/booking_context.h"
#include "core/appointments/notices.h"
#include "core/appointments/patient_input.h"
#include "core/appointments/patients.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/identity/member.h"
#include "core/identity/reach.h"
#include "core/locale/date_format.h"
#include "core/locale/practice_time.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

// Appointment times are epoch milliseconds while lengths are in minutes; this converts between
// them.
constexpr int64_t kMinuteMillis = 60'000;
// Indexed by ISO weekday minus one, so 1 gives "lunes" and 7 gives "domingo".
constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};

// Being noreturn lets callers go on to dereference an optional or a pointer right after the check
// that refuses its empty case.
[[noreturn]] void refuse(const char* code, const std::string& message) {
  throw StoreError(code, message);
}

// Stores a missing or empty text as null, so an entry carries the same fields whether or not a
// limit was given.
Value textOrNull(const std::optional<std::string>& text) {
  return text && !text->empty() ? Value(*text) : Value();
}

// Entries are changed as appointments are: by Administración and the front desk for anyone, by a
// professional for their own record only (identity/reach.h).
void checkReach(const identity::Caller& caller, const std::string& professionalId) {
  if (!identity::changesAppointmentsOf(caller, professionalId)) {
    refuse("permission-denied", "No tenés permiso para la lista de espera de este profesional");
  }
}

// The ISO weekday, 1 Monday … 7 Sunday.
int isoWeekday(std::string_view isoDate) {
  // The locale's weekday has Sunday as 0; entries store Sunday as 7, so only that value has to be
  // mapped.
  const int weekday = locale::weekdayOf(isoDate);
  return weekday == 0 ? 7 : weekday;
}

// "2/3" of "2026-03-02".
std::string shortDate(std::string_view isoDate) {
  // Cuts by position, so it needs a full yyyy-MM-dd text; the round trip through a number drops
  // the leading zero, "03" becoming "3".
  return std::to_string(std::stoi(std::string(isoDate.substr(8, 2)))) + "/" +
         std::to_string(std::stoi(std::string(isoDate.substr(5, 2))));
}

// A missing or non-array field gives an empty list, which whenText and fits both take as no limit
// on the day. Elements that are not numbers are passed over.
std::vector<int> storedWeekdays(const Map& entry) {
  std::vector<int> days;
  const Value* stored = entry.find("weekdays");
  if (stored == nullptr || !stored->isArray()) return days;
  for (const Value& day : stored->asArray()) {
    if (day.isNumber()) days.push_back(static_cast<int>(day.asNumber()));
  }
  return days;
}

// "Lunes y miércoles · de 14:00 a 18:00 · del 2/3 al 15/3".
std::string whenText(const Map& entry) {
  // Collects up to three parts, days, hours and dates, and leaves out those the entry does not
  // limit; they are joined only at the end, so no separator is left dangling.
  std::vector<std::string> parts;
  const std::vector<int> days = storedWeekdays(entry);
  if (!days.empty()) {
    std::string list;
    for (size_t i = 0; i < days.size(); ++i) {
      // The names array has seven elements, so a stored number outside 1 to 7 must not reach the
      // index below.
      if (days[i] < 1 || days[i] > 7) continue;
      // The last day is joined with " y " and the earlier ones with commas: days 1, 3 and 5 give
      // "lunes, miércoles y viernes".
      if (!list.empty()) list += i + 1 == days.size() ? " y " : ", ";
      list += kWeekdayNames[static_cast<size_t>(days[i] - 1)];
    }
    parts.push_back(locale::upperFirst(list));
  }
  const std::string fromTime = storedText(entry, "fromTime");
  const std::string toTime = storedText(entry, "toTime");
  if (!fromTime.empty() && !toTime.empty()) {
    parts.push_back("de " + fromTime + " a " + toTime);
  } else if (!fromTime.empty()) {
    parts.push_back("desde las " + fromTime);
  } else if (!toTime.empty()) {
    parts.push_back("hasta las " + toTime);
  }
  const std::string fromDate = storedText(entry, "fromDate");
  const std::string toDate = storedText(entry, "toDate");
  if (!fromDate.empty() && !toDate.empty()) {
    parts.push_back("del " + shortDate(fromDate) + " al " + shortDate(toDate));
  } else if (!fromDate.empty()) {
    parts.push_back("desde el " + shortDate(fromDate));
  } else if (!toDate.empty()) {
    parts.push_back("hasta el " + shortDate(toDate));
  }
  if (parts.empty()) return "Cualquier día y horario";
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += " · ";
    text += part;
  }
  // When no days are set the text starts with a lowercase "de", "desde", "del" or "hasta", so the
  // capital is applied to the joined text too.
  return locale::upperFirst(text);
}

// Turns a stored entry into the one shown: a copy with its id, the wording of its limits and
// whether it has run out. Both waitlistList and waitlistMatches answer with it, so a field added
// here appears in both.
Value listed(const DocSnapshot& doc, const std::string& today) {
  Map entry = *doc.data;
  const std::string toDate = storedText(entry, "toDate");
  entry.set("id", std::string(doc.id()));
  entry.set("when", whenText(*doc.data));
  // ISO dates compare as text. The last day itself still counts: with toDate "2026-03-15" the
  // entry expires on "2026-03-16". An entry without an end date does not expire.
  entry.set("expired", !toDate.empty() && toDate < today);
  Value lastOffer;
  if (const Value* offer = doc.data->find("lastOffer"); offer != nullptr && offer->isMap()) {
    Map shown = offer->asMap();
    // The stored offer keeps its start as a timestamp; a readable practice time is added beside it
    // in the copy only.
    if (auto startsAt = timestampField(shown, "startsAt")) {
      shown.set("time", locale::formatInPractice(*startsAt, locale::kShortStartPattern));
    }
    lastOffer = std::move(shown);
  }
  // Set even when there was no offer, so the field is present as null.
  entry.set("lastOffer", std::move(lastOffer));
  return entry;
}

// Oldest first, ties by id; an entry whose creation time is not stored counts as oldest.
std::vector<DocSnapshot> entriesOldestFirst(const StoreRefs& db) {
  // Reads the whole waiting list; callers filter afterwards and keep this order, which puts
  // whoever has waited longest first.
  std::vector<DocSnapshot> docs = db.collection(kWaitlist).get().docs;
  std::stable_sort(docs.begin(), docs.end(), [](const DocSnapshot& a, const DocSnapshot& b) {
    const int64_t aAt = timestampField(*a.data, "createdAt").value_or(0);
    const int64_t bAt = timestampField(*b.data, "createdAt").value_or(0);
    return aAt != bAt ? aAt < bAt : a.id() < b.id();
  });
  return docs;
}

// Gives the trimmed date, or nothing when it was left out or blank, since a blank field means no
// limit. A text that is not an ISO date is refused with the caller's message, which names the
// field.
std::optional<std::string> checkedDate(const std::optional<std::string>& typed,
                                       const char* message) {
  if (!typed) return std::nullopt;
  const std::string trimmed = locale::trimText(*typed);
  if (trimmed.empty()) return std::nullopt;
  if (!locale::isIsoDate(trimmed)) refuse("invalid-argument", message);
  return trimmed;
}

// Same rule as checkedDate for a time of day. A value returned from here has parsed once, which
// lets waitlistAdd dereference clockMinutes without testing it again.
std::optional<std::string> checkedTime(const std::optional<std::string>& typed,
                                       const char* message) {
  if (!typed) return std::nullopt;
  const std::string trimmed = locale::trimText(*typed);
  if (trimmed.empty()) return std::nullopt;
  if (!locale::clockMinutes(trimmed)) refuse("invalid-argument", message);
  return trimmed;
}

// Gives the chosen days sorted and without repeats: 3, 1, 3 becomes 1, 3. whenText relies on that
// order when it lists them. Fractions are refused rather than rounded.
Array checkedWeekdays(const std::optional<Array>& typed) {
  std::vector<int> days;
  if (typed) {
    for (const Value& day : *typed) {
      if (!day.isNumber() || std::floor(day.asNumber()) != day.asNumber() || day.asNumber() < 1 ||
          day.asNumber() > 7) {
        refuse("invalid-argument", "Los días tienen que ser de 1 (lunes) a 7 (domingo).");
      }
      days.push_back(static_cast<int>(day.asNumber()));
    }
  }
  std::sort(days.begin(), days.end());
  // unique only drops neighbours that are equal, so the sort has to come first.
  days.erase(std::unique(days.begin(), days.end()), days.end());
  Array out;
  // Every day is the same as no day chosen.
  if (days.size() == 7) return out;
  for (int day : days) out.emplace_back(day);
  return out;
}

// The length of the entry's type in minutes, when it has one.
std::optional<int64_t> entryLength(const Map& entry) {
  const Value* minutes = entry.find("durationMin");
  // A null, non-numeric or non-positive length counts as unknown, and fits then falls back on the
  // length of the freed time.
  if (minutes == nullptr || !minutes->isNumber() || minutes->asNumber() <= 0) return std::nullopt;
  return static_cast<int64_t>(minutes->asNumber());
}

// Whether the patient has an appointment that overlaps [start, end): one they keep, or the one
// whose cancellation freed that very time.
bool patientHasTime(const StoreRefs& db, const std::string& dni, int64_t start, int64_t end) {
  // An entry whose stored patient is not a usable document id cannot be looked up, so it counts as
  // having no appointment.
  if (!isDocumentId(dni)) return false;
  // Status is not looked at: a cancelled appointment counts too, so the patient who just gave up
  // the time is not offered it back.
  const QueryResult own = db.collection(kAppointments)
                              .where("patientDni", "==", Value(dni))
                              .where("localDate", "==", Value(locale::isoDateOf(start)))
                              .get();
  for (const DocSnapshot& doc : own.docs) {
    const auto otherStart = timestampField(*doc.data, "startsAt");
    const auto otherEnd = timestampField(*doc.data, "endsAt");
    // Half-open ranges: an appointment from 10:00 to 10:30 does not clash with a time starting at
    // 10:30. One that lacks either end cannot be compared and is passed over.
    if (otherStart && otherEnd && *otherStart < end && start < *otherEnd) return true;
  }
  return false;
}

// The time being offered. `date` and `startMinute` are derived from `start` in the practice's zone
// and must be set together with it; `minutes` stays empty when the request gave no length.
struct FreedTime {
  std::string professionalId;
  int64_t start = 0;
  std::optional<int64_t> minutes;
  std::string date;
  int startMinute = 0;
};

// Tells whether a freed time suits an entry. A limit the entry leaves empty is not tested.
// Comparisons on the entry's own fields come first; the reads of the type and of the patient's
// appointments come last, so they are made only for entries that got that far.
bool fits(const StoreRefs& db, const Map& entry, const FreedTime& time) {
  const std::string professionalId = storedText(entry, "professionalId");
  if (!professionalId.empty() && professionalId != time.professionalId) return false;
  const std::string fromDate = storedText(entry, "fromDate");
  const std::string toDate = storedText(entry, "toDate");
  // ISO dates compare as text, and both ends are included.
  if (!fromDate.empty() && time.date < fromDate) return false;
  if (!toDate.empty() && time.date > toDate) return false;
  const std::vector<int> days = storedWeekdays(entry);
  if (!days.empty() && std::find(days.begin(), days.end(), isoWeekday(time.date)) == days.end()) {
    return false;
  }
  const std::optional<int64_t> wanted = entryLength(entry);
  // The entry's type must fit inside the freed time: 45 minutes wanted does not go into 30. If
  // either length is unknown nothing is ruled out here.
  if (wanted && time.minutes && *wanted > *time.minutes) return false;
  // The wanted length wins, since that is what would be booked; without it the freed length is
  // used, and 0 when neither is known.
  const int64_t length = wanted.value_or(time.minutes.value_or(0));
  if (auto from = locale::clockMinutes(storedText(entry, "fromTime"))) {
    if (time.startMinute < *from) return false;
  }
  if (auto to = locale::clockMinutes(storedText(entry, "toTime"))) {
    // The appointment has to end by the limit, not just start before it. With toTime 18:00 (1080),
    // a start at 17:30 (1050) fits for 30 minutes but not for 45.
    if (time.startMinute + length > *to) return false;
  }
  const std::string typeId = storedText(entry, "typeId");
  if (!typeId.empty() && isDocumentId(typeId)) {
    // The type is read as it stands now: one deleted since the entry was added, or belonging to
    // another professional, rules the entry out.
    DocumentPtr type = db.doc(documentPath(kAppointmentTypes, typeId)).get().data;
    if (type == nullptr) return false;
    const std::string owner = storedText(*type, "professionalId");
    if (!owner.empty() && owner != time.professionalId) return false;
  }
  // With no known length at least 5 minutes are tested; an empty range would miss an appointment
  // that starts exactly at this time.
  return !patientHasTime(db, storedText(entry, "patientDni"), time.start,
                         time.start + std::max<int64_t>(length, 5) * kMinuteMillis);
}

int64_t parsedStart(const std::string& text) {
  const auto start = locale::parseIsoStart(text);
  if (!start) refuse("invalid-argument", "Horario inválido");
  return *start;
}

// The practice's and professional's values that fill an offer.
PatientNoticeValues offerValues(const StoreRefs& db, const Map& entry,
                                const std::string& professionalId, int64_t start) {
  // The professional comes from the freed time, not the entry, which may be for any professional.
  // A professional or practice without a record leaves its values at their defaults instead of
  // failing.
  PatientNoticeValues values;
  values.patientName = storedText(entry, "patientName");
  values.startsAtMillis = start;
  if (isDocumentId(professionalId)) {
    if (DocumentPtr professional =
            db.doc(documentPath(kProfessionals, professionalId)).get().data) {
      values.professionalName = storedName(*professional);
    }
  }
  if (DocumentPtr practice = db.doc(kPracticePath).get().data) {
    values.practiceName = storedText(*practice, "name");
    values.phone = storedText(*practice, "phone");
  }
  return values;
}

// Why WhatsApp does not reach the patient's phone as stored now; nothing when it does.
std::optional<std::string> whatsappProblem(const DocumentPtr& patient) {
  // A patient whose record is gone is treated like one without a phone.
  const std::string phone = patient != nullptr ? storedText(*patient, "phoneE164") : std::string();
  if (phone.empty()) return std::string("No tiene celular cargado: llamalo por teléfono.");
  return storedPhoneNote(phone);
}

DocumentPtr patientOf(const StoreRefs& db, const Map& entry) {
  const std::string dni = storedText(entry, "patientDni");
  if (!isDocumentId(dni)) return nullptr;
  // Read at the moment of the offer, so a phone corrected after the entry was added is the one
  // used.
  return db.doc(documentPath(kPatients, dni)).get().data;
}

// The entry has to be read before the permission check, because its stored professional decides
// who may act on it.
DocSnapshot entryOf(const StoreRefs& db, const identity::Caller& caller, std::string_view id) {
  if (!isDocumentId(id)) refuse("not-found", kNoWaitlistEntryMessage);
  DocSnapshot entry = db.doc(documentPath(kWaitlist, id)).get();
  if (!entry.exists()) refuse("not-found", kNoWaitlistEntryMessage);
  checkReach(caller, storedText(*entry.data, "professionalId"));
  return entry;
}

}  // namespace

// Describes a waiting-list action for the activity record. waitlistAdd passes the entry it is
// about to create, the others the stored one, so both must use the same field names. An entry for
// any professional is recorded with a null professional.
activity::Activity waitlistActivity(std::string action, const std::string& id, const Map& entry) {
  activity::Activity done;
  done.action = std::move(action);
  done.record = documentPath(kWaitlist, id);
  done.patientDni = storedText(entry, "patientDni");
  const std::string professionalId = storedText(entry, "professionalId");
  done.details = Map{{"professionalId", professionalId.empty() ? Value() : Value(professionalId)}};
  return done;
}

// Checks the request, builds the entry and writes it in one transaction. An empty professional
// means any. Checks that depend only on the request or on other records run before the
// transaction; the one against duplicates runs inside it.
Value waitlistAdd(const StoreRefs& db, const identity::Caller& caller,
                  const WaitlistAddRequest& request, int64_t nowMillis) {
  const std::string professionalId = locale::trimText(request.professionalId.value_or(""));
  checkReach(caller, professionalId);
  if (!isDocumentId(request.patientDni)) refuse("not-found", kNoPatientMessage);
  DocumentPtr patient = db.doc(documentPath(kPatients, request.patientDni)).get().data;
  if (patient == nullptr) refuse("not-found", kNoPatientMessage);

  // The names are copied as they are now, so listing needs no further reads; later changes to the
  // patient or professional do not reach the entry through this code.
  Map entry{{"patientDni", request.patientDni}, {"patientName", storedName(*patient)}};
  const std::string typeId = request.typeId.value_or("");
  if (!professionalId.empty()) {
    const BookingContext context = loadBookingContext(db, professionalId, typeId);
    entry.set("professionalId", professionalId);
    entry.set("professionalName", storedName(*context.professional));
  } else {
    entry.set("professionalId", Value());
    entry.set("professionalName", Value());
  }
  DocumentPtr type;
  if (!typeId.empty()) {
    if (isDocumentId(typeId)) type = db.doc(documentPath(kAppointmentTypes, typeId)).get().data;
    if (type == nullptr) refuse("not-found", "Tipo de turno inexistente");
    const std::string owner = storedText(*type, "professionalId");
    // A type that belongs to one professional is also refused for an entry for any professional,
    // since the empty id differs from the owner.
    if (!owner.empty() && owner != professionalId) {
      refuse("invalid-argument", "Ese tipo de turno no corresponde al profesional");
    }
  }
  entry.set("typeId", type ? Value(typeId) : Value());
  entry.set("typeName", type ? Value(storedText(*type, "name")) : Value());
  // The length is copied too, and fits works from this copy, so a later change to the type's
  // length does not alter what the entry asks for.
  const Value* duration = type ? type->find("durationMin") : nullptr;
  entry.set("durationMin", duration != nullptr && duration->isNumber() ? *duration : Value());

  const auto fromDate = checkedDate(request.fromDate, "La fecha «desde» no es válida.");
  const auto toDate = checkedDate(request.toDate, "La fecha «hasta» no es válida.");
  // Equal dates pass and mean a single day.
  if (fromDate && toDate && *toDate < *fromDate) {
    refuse("invalid-argument", "La fecha «hasta» es anterior a la «desde».");
  }
  // An end date of today is still accepted, matching `expired` in listed.
  if (toDate && *toDate < locale::todayInPractice(nowMillis)) {
    refuse("invalid-argument", "La fecha «hasta» ya pasó.");
  }
  const Array weekdays = checkedWeekdays(request.weekdays);
  const auto fromTime = checkedTime(request.fromTime, "La hora «desde» no es válida.");
  const auto toTime = checkedTime(request.toTime, "La hora «hasta» no es válida.");
  // Unlike the dates, equal times are refused, as they would leave no room for an appointment.
  if (fromTime && toTime && *locale::clockMinutes(*toTime) <= *locale::clockMinutes(*fromTime)) {
    refuse("invalid-argument", "La hora «hasta» tiene que ser después de la «desde».");
  }
  const std::string note = locale::trimText(request.note.value_or(""));
  if (locale::textLength(note) > kMaxWaitlistNote) {
    refuse("invalid-argument", "La nota es demasiado larga (hasta 200 caracteres).");
  }
  entry.set("fromDate", textOrNull(fromDate));
  entry.set("toDate", textOrNull(toDate));
  entry.set("weekdays", weekdays);
  entry.set("fromTime", textOrNull(fromTime));
  entry.set("toTime", textOrNull(toTime));
  entry.set("note", textOrNull(note));
  entry.set("createdBy", caller.uid);
  entry.set("createdAt", FieldTransform::serverTimestamp());

  // Chosen before the transaction so that the document, its activity record and the answer share
  // one id.
  const std::string id = autoId();
  db.runTransaction([&](Transaction& transaction) {
    // One entry per patient and professional (or "any"), checked on the state the commit sees.
    for (const DocSnapshot& doc : transaction.get(db.collection(kWaitlist)).docs) {
      // An entry for any professional and one for a named professional do not count as duplicates,
      // so a patient may hold both.
      if (storedText(*doc.data, "patientDni") == request.patientDni &&
          storedText(*doc.data, "professionalId") == professionalId) {
        refuse("failed-precondition",
               storedName(*patient) + " ya está en la lista de espera" +
                   (professionalId.empty() ? " para cualquier profesional."
                                           : " de " + storedText(entry, "professionalName") + "."));
      }
    }
    transaction.create(db.doc(documentPath(kWaitlist, id)), entry);
    // Reached only once the duplicate check has passed, so a refused entry leaves no activity.
    activity::recordWithCommit(db.store(), {waitlistActivity("waitlist.add", id, entry)});
  });
  return Map{{"id", id}};
}

Value waitlistRemove(const StoreRefs& db, const identity::Caller& caller, std::string_view id) {
  if (!isDocumentId(id)) refuse("not-found", kNoWaitlistEntryMessage);
  const DocRef ref = db.doc(documentPath(kWaitlist, id));
  db.runTransaction([&](Transaction& transaction) {
    // Read inside the transaction: the permission check and the activity use the entry being
    // removed, and a second removal is refused as not found.
    const DocSnapshot entry = transaction.get(ref);
    if (!entry.exists()) refuse("not-found", kNoWaitlistEntryMessage);
    checkReach(caller, storedText(*entry.data, "professionalId"));
    transaction.remove(ref);
    activity::recordWithCommit(db.store(),
                               {waitlistActivity("waitlist.remove", std::string(id), *entry.data)});
  });
  return Value();
}

Value waitlistList(const StoreRefs& db, const identity::Caller& caller,
                   std::string_view professionalId, int64_t nowMillis) {
  const std::string today = locale::todayInPractice(nowMillis);
  const identity::Reach reach = identity::Reach::of(db.store(), caller);
  Array entries;
  for (const DocSnapshot& doc : entriesOldestFirst(db)) {
    const std::string own = storedText(*doc.data, "professionalId");
    // Entries for any professional stay in the list when it is filtered by one, since they would
    // take that professional's times too. An empty filter keeps them all.
    if (!professionalId.empty() && !own.empty() && own != professionalId) continue;
    if (!reach.seesWaitlistEntry(*doc.data)) continue;
    entries.push_back(listed(doc, today));
  }
  return entries;
}

// Answers the entries a freed time suits, longest waiting first, each with the offer's text and
// whether WhatsApp can carry it. Writes nothing.
Value waitlistMatches(const StoreRefs& db, const identity::Caller& caller,
                      const WaitlistMatchRequest& request, int64_t nowMillis) {
  FreedTime time;
  time.professionalId = request.professionalId;
  time.start = parsedStart(request.startsAt);
  if (request.durationMin) {
    if (*request.durationMin <= 0 || *request.durationMin > 24 * 60) {
      refuse("invalid-argument", "Duración inválida (5 a 240 minutos, múltiplo de 5)");
    }
    time.minutes = static_cast<int64_t>(*request.durationMin);
  }
  Array matches;
  // A time that has started can no longer be offered, so the answer is empty rather than an error.
  if (time.start <= nowMillis) return matches;
  // For 4 March 2026 at 14:00 in the practice these become "2026-03-04" and 840, the forms in
  // which fits compares dates and hours.
  time.date = locale::isoDateOf(time.start);
  time.startMinute = locale::minuteOfDay(time.start);
  const std::string today = locale::todayInPractice(nowMillis);
  const identity::Reach reach = identity::Reach::of(db.store(), caller);
  for (const DocSnapshot& doc : entriesOldestFirst(db)) {
    const Map& entry = *doc.data;
    if (!reach.seesWaitlistEntry(entry) || !fits(db, entry, time)) continue;
    const std::optional<std::string> problem = whatsappProblem(patientOf(db, entry));
    const Notice offer =
        waitlistOfferNotice(offerValues(db, entry, request.professionalId, time.start));
    Map match = listed(doc, today).asMap();
    // A patient WhatsApp cannot reach stays among the matches; the note gives the reason, so the
    // offer can be made by phone.
    match.set("offer", Map{{"text", offer.text},
                           {"whatsapp", !problem.has_value()},
                           {"note", problem ? Value(*problem) : Value()}});
    matches.push_back(std::move(match));
  }
  return matches;
}

// Builds the message from the same values as waitlistMatches, so the link carries the text shown
// there unless the records changed in between. Here an unreachable phone is a refusal, as there is
// no link to give.
std::string waitlistOfferLink(const StoreRefs& db, const identity::Caller& caller,
                              const WaitlistOfferRequest& request, int64_t /*nowMillis*/) {
  const DocSnapshot entry = entryOf(db, caller, request.id);
  const int64_t start = parsedStart(request.startsAt);
  DocumentPtr patient = patientOf(db, *entry.data);
  if (patient == nullptr) refuse("not-found", kNoPatientMessage);
  if (auto problem = whatsappProblem(patient)) refuse("failed-precondition", *problem);
  const Notice offer =
      waitlistOfferNotice(offerValues(db, *entry.data, request.professionalId, start));
  return whatsappLink(storedText(*patient, "phoneE164"), offer.text);
}

Value recordWaitlistOffer(const StoreRefs& db, const identity::Caller& caller,
                          const WaitlistOfferRequest& request, int64_t nowMillis) {
  const int64_t start = parsedStart(request.startsAt);
  // An unusable id, or an entry gone by now, is passed over in silence: there is nothing left to
  // note the offer on.
  if (!isDocumentId(request.id)) return Value();
  const DocRef ref = db.doc(documentPath(kWaitlist, request.id));
  db.runTransaction([&](Transaction& transaction) {
    const DocSnapshot entry = transaction.get(ref);
    if (!entry.exists()) return;
    activity::Activity offered = waitlistActivity("waitlist.offer", request.id, *entry.data);
    offered.details.set("startsAt", Timestamp::fromMillis(static_cast<double>(start)));
    activity::recordWithCommit(db.store(), {std::move(offered)});
    // Replaces the previous offer, so the entry keeps just the latest; listed shows it from here.
    transaction.update(
        ref, Map{{"lastOffer", Map{{"at", Timestamp::fromMillis(static_cast<double>(nowMillis))},
                                   {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
                                   {"byUid", caller.uid}}}});
  });
  return Value();
}

// Books a time for a waiting patient. The patient comes from the stored entry, while the
// professional, time and length come from the request.
Value waitlistBook(const StoreRefs& db, const identity::Caller& caller,
                   const WaitlistBookRequest& request, int64_t nowMillis) {
  if (!isDocumentId(request.id)) refuse("not-found", kNoWaitlistEntryMessage);
  const DocRef ref = db.doc(documentPath(kWaitlist, request.id));
  try {
    return db.runTransaction([&](Transaction& transaction) -> Value {
      const DocSnapshot entry = transaction.get(ref);
      if (!entry.exists()) refuse("not-found", kNoWaitlistEntryMessage);
      checkReach(caller, storedText(*entry.data, "professionalId"));
      BookingRequest booking;
      booking.professionalId = request.professionalId;
      booking.patientDni = storedText(*entry.data, "patientDni");
      booking.startsAt = request.startsAt;
      const std::string ownType = storedText(*entry.data, "typeId");
      // The type the patient is waiting for wins over the one requested, which counts only when
      // the entry has none.
      booking.typeId = ownType.empty() ? request.typeId : CheckedWhenRead<std::string>(ownType);
      booking.durationMin = request.durationMin;
      booking.isOverbook = request.isOverbook;
      // Queued in this same transaction: if the booking is refused, the exception leaves before
      // the removal below and the entry stays.
      Value booked = queueBookingIn(db, transaction, caller, booking, nowMillis);
      transaction.remove(ref);
      activity::Activity given = waitlistActivity("waitlist.book", request.id, *entry.data);
      given.details.set("appointmentId", *booked.asMap().find("appointmentId"));
      activity::recordWithCommit(db.store(), {std::move(given)});
      Map answer = booked.asMap();
      // The slot lock ids belong to the booking's own work and are kept out of the answer.
      answer.erase("lockIds");
      return answer;
    });
  } catch (const StoreError& error) {
    // Gives the caller the same errors as a booking made outside the list. It has to throw, since
    // nothing is returned after it.
    rethrowBookingFailure(error);
  }
}

}  // namespace quelvo::appointments
