/*
 * Stores absences and extra hours as documents under kExceptions, and finds the appointments that
 * an absence touches without changing them. One entry as typed may take several documents, tied
 * together by `entryId`: saveException checks the request, splits it into stretches and replaces
 * the entry's earlier documents in one transaction. removeException and listExceptions gather the
 * documents by the same id and treat them as one entry. Saving and listing both use
 * touchedAppointments to tell which appointments need attention.
 */
#include "core/appointments/schedule_exceptions.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/activity/activity_recorder.h"
#include "core/appointments/booking.h"
#include "core/appointments/booking_context.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/locale/date_format.h"
#include "core/locale/practice_time.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

constexpr size_t kMaxReason = 120;

[[noreturn]] void refuse(const char* code, const std::string& message) {
  throw StoreError(code, message);
}

Value timestampOf(int64_t millis) { return Timestamp::fromMillis(static_cast<double>(millis)); }

// An absent text and a blank one both come back empty, so callers have a single case to test.
std::string trimmedOr(const std::optional<std::string>& text) {
  return locale::trimText(text.value_or(""));
}

// "20260302" of "2026-03-02".
std::string compactDate(std::string_view isoDate) {
  std::string digits;
  for (char c : isoDate) {
    if (c != '-') digits += c;
  }
  return digits;
}

int daysBetween(std::string_view from, std::string_view to) {
  // ISO dates sort as text in date order, so a plain comparison ends the loop. From "2026-03-02"
  // to "2026-03-04" gives 2, and a `to` not after `from` gives 0. The count stops at one past
  // kMaxExceptionDays, so a far-off year costs no more than a range slightly too long.
  int days = 0;
  for (std::string date(from); date < to && days <= kMaxExceptionDays;
       date = locale::addDays(date, 1)) {
    ++days;
  }
  return days;
}

std::string checkedDate(const std::string& typed, const char* missing, const char* bad) {
  std::string date = locale::trimText(typed);
  if (date.empty()) refuse("invalid-argument", missing);
  if (!locale::isIsoDate(date)) refuse("invalid-argument", bad);
  return date;
}

// A clock time in 5-minute steps; nothing for a blank one.
std::optional<int> checkedTime(const std::optional<std::string>& typed, const char* bad) {
  const std::string time = trimmedOr(typed);
  if (time.empty()) return std::nullopt;
  const auto minutes = locale::clockMinutes(time);
  // 09:10 is minute 550 and passes; 09:07 is minute 547 and is refused.
  if (!minutes || *minutes % 5 != 0) refuse("invalid-argument", bad);
  return *minutes;
}

// The entry as checked, ready to be written.
struct CheckedEntry {
  std::string kind;
  std::string professionalId;
  std::string from;
  std::string to;
  std::optional<int> fromMinute;
  std::optional<int> toMinute;
  std::string reason;

  // Testing one time is enough because checkEntry accepts both times or neither.
  bool wholeDays() const { return !fromMinute; }
  bool isBlock() const { return kind != kExtraKind; }
};

// Throws at the first rule that fails, so an entry that comes back meets them all and the rest of
// the code relies on it without checking again. Permission is checked before the professional is
// looked up. An empty professionalId stands for the whole practice, which is accepted for a block
// but not for extra hours.
CheckedEntry checkEntry(const StoreRefs& db, const identity::Caller& caller,
                        const ExceptionSaveRequest& request, int64_t nowMillis) {
  CheckedEntry entry;
  entry.kind = locale::trimText(request.kind);
  if (entry.kind != kExtraKind && entry.kind != kBlockKind) {
    refuse("invalid-argument", "Elegí si es una ausencia o un horario extra.");
  }
  entry.professionalId = trimmedOr(request.professionalId);
  assertCanManageAppointments(caller, entry.professionalId);
  if (!entry.professionalId.empty()) {
    if (!isDocumentId(entry.professionalId) ||
        db.doc(documentPath(kProfessionals, entry.professionalId)).get().data == nullptr) {
      refuse("not-found", "Profesional inexistente");
    }
  }
  entry.from =
      checkedDate(request.from, "Falta la fecha «desde».", "La fecha «desde» no es válida.");
  // A blank end date means a single day. The request's `to` can be dereferenced in the other
  // branch, since a text that isn't blank is present.
  entry.to = trimmedOr(request.to).empty() ? entry.from
                                           : checkedDate(*request.to, "Falta la fecha «hasta».",
                                                         "La fecha «hasta» no es válida.");
  if (entry.to < entry.from)
    refuse("invalid-argument", "La fecha «hasta» es anterior a la «desde».");
  // Both days count, so a period holds one day more than the difference: a difference of
  // kMaxExceptionDays - 1 is the longest accepted, and fills exactly kMaxExceptionDays days.
  if (daysBetween(entry.from, entry.to) >= kMaxExceptionDays) {
    refuse("invalid-argument", "Un período puede ser de hasta un año.");
  }
  // Just the end is compared with today, so an absence already under way can still be entered or
  // changed.
  if (entry.to < locale::todayInPractice(nowMillis)) {
    refuse("invalid-argument", "Ese período ya pasó.");
  }
  entry.fromMinute = checkedTime(request.fromTime, "La hora «desde» no es válida.");
  entry.toMinute = checkedTime(request.toTime, "La hora «hasta» no es válida.");
  if (entry.fromMinute.has_value() != entry.toMinute.has_value()) {
    refuse("invalid-argument", "Poné las dos horas, o ninguna para el día entero.");
  }
  // The hours apply to each day on its own, so a stretch can't run over midnight; a night from
  // 22:00 to 02:00 is refused here.
  if (entry.fromMinute && *entry.toMinute <= *entry.fromMinute) {
    refuse("invalid-argument", "La hora «hasta» tiene que ser después de la «desde».");
  }
  // Past this check extra hours have a professional and both times, so an entry of whole days is
  // necessarily a block.
  if (!entry.isBlock()) {
    if (entry.professionalId.empty()) {
      refuse("invalid-argument", "Elegí el profesional que atiende en el horario extra.");
    }
    if (!entry.fromMinute) {
      refuse("invalid-argument", "Para un horario extra poné desde qué hora y hasta qué hora.");
    }
  }
  entry.reason = trimmedOr(request.reason);
  if (locale::textLength(entry.reason) > kMaxReason) {
    refuse("invalid-argument", "El motivo es demasiado largo (hasta 120 caracteres).");
  }
  return entry;
}

// The stretches of time the entry stands for, each with the id of its document.
std::vector<std::pair<std::string, Interval>> stretches(const CheckedEntry& entry,
                                                        const std::string& entryId) {
  std::vector<std::pair<std::string, Interval>> out;
  // Whole days make one unbroken stretch whose end is the midnight after the last day: 2 to 4
  // March runs from midnight of the 2nd to midnight of the 5th. It needs one document, stored
  // under the entry's own id.
  if (entry.wholeDays()) {
    out.push_back({entryId,
                   {locale::practiceMidnight(entry.from),
                    locale::practiceMidnight(locale::addDays(entry.to, 1))}});
    return out;
  }
  // With hours, each day is a separate stretch, because the time between one day's end and the
  // next day's start is not covered. The id carries the date, as in "abc_20260302", so saving the
  // entry again writes to the same document for the same day.
  for (std::string date = entry.from; date <= entry.to; date = locale::addDays(date, 1)) {
    out.push_back({entryId + "_" + compactDate(date),
                   {locale::practiceInstant(date, *entry.fromMinute),
                    locale::practiceInstant(date, *entry.toMinute)}});
  }
  return out;
}

// Every document of an entry carries the dates and hours as typed, besides its own stretch, so any
// one of them can describe the whole entry when it is listed. An empty professional or reason is
// left out of the record, while missing hours are stored as null.
Map exceptionRecord(const CheckedEntry& entry, const std::string& entryId, const Interval& stretch,
                    const identity::Caller& caller) {
  Map record{{"kind", entry.kind},
             {"startsAt", timestampOf(stretch.first)},
             {"endsAt", timestampOf(stretch.second)}};
  if (!entry.professionalId.empty()) record.set("professionalId", entry.professionalId);
  if (!entry.reason.empty()) record.set("reason", entry.reason);
  record.set("entryId", entryId);
  record.set("from", entry.from);
  record.set("to", entry.to);
  record.set("fromTime",
             entry.fromMinute ? Value(locale::minutesClock(*entry.fromMinute)) : Value());
  record.set("toTime", entry.toMinute ? Value(locale::minutesClock(*entry.toMinute)) : Value());
  record.set("updatedBy", caller.uid);
  record.set("updatedAt", FieldTransform::serverTimestamp());
  return record;
}

// The entry a stored exception belongs to: its `entryId`, or its own id.
std::string entryIdOf(const DocSnapshot& doc) {
  const std::string entryId = storedText(*doc.data, "entryId");
  return entryId.empty() ? std::string(doc.id()) : entryId;
}

// Every stored document of the entry `id`.
std::vector<DocSnapshot> documentsOf(const std::vector<DocSnapshot>& all, std::string_view id) {
  std::vector<DocSnapshot> found;
  for (const DocSnapshot& doc : all) {
    if (entryIdOf(doc) == id) found.push_back(doc);
  }
  return found;
}

// Whether `caller` may change the stored exception (a professional only their own record's).
void checkMayChange(const identity::Caller& caller, const std::vector<DocSnapshot>& documents) {
  for (const DocSnapshot& doc : documents) {
    assertCanManageAppointments(caller, storedText(*doc.data, "professionalId"));
  }
}

// The caller passes the times because it has already read them and made sure that both exist. An
// empty phone or type is given as null.
Map appointmentSummary(const DocSnapshot& doc, int64_t start, int64_t end) {
  const Map& appointment = *doc.data;
  const std::string phone = storedText(appointment, "patientPhone");
  const std::string typeId = storedText(appointment, "typeId");
  return Map{{"id", std::string(doc.id())},
             {"startsAt", timestampOf(start)},
             {"endsAt", timestampOf(end)},
             {"localDate", storedText(appointment, "localDate")},
             {"time", locale::clockText(start)},
             {"day", locale::formatInPractice(start, "ccc d/M")},
             {"patientName", storedText(appointment, "patientName")},
             {"patientDni", storedText(appointment, "patientDni")},
             {"patientPhone", phone.empty() ? Value() : Value(phone)},
             {"professionalId", storedText(appointment, "professionalId")},
             {"professionalName", storedText(appointment, "professionalName")},
             {"typeId", typeId.empty() ? Value() : Value(typeId)},
             {"status", storedText(appointment, "status")}};
}

// An entry as listed, from its documents (in any order).
Map listedEntry(const StoreRefs& db, const identity::Reach& reach, const std::string& id,
                const std::vector<DocSnapshot>& docs) {
  // Starting from the opposite extremes lets the first document set both ends. `docs` must not be
  // empty, as its front is read below.
  int64_t first = INT64_MAX;
  int64_t last = INT64_MIN;
  std::vector<Interval> intervals;
  for (const DocSnapshot& doc : docs) {
    const int64_t start = timestampField(*doc.data, "startsAt").value_or(0);
    const int64_t end = timestampField(*doc.data, "endsAt").value_or(0);
    first = std::min(first, start);
    last = std::max(last, end);
    intervals.emplace_back(start, end);
  }
  const Map& sample = *docs.front().data;
  const std::string kind = storedText(sample, "kind");
  const std::string professionalId = storedText(sample, "professionalId");
  Value professionalName;
  // An empty id fails this test, so an entry for the whole practice has a null name, as does one
  // whose professional no longer exists.
  if (isDocumentId(professionalId)) {
    if (DocumentPtr professional =
            db.doc(documentPath(kProfessionals, professionalId)).get().data) {
      professionalName = storedName(*professional);
    }
  }
  std::string from = storedText(sample, "from");
  std::string to = storedText(sample, "to");
  Value fromTime = sample.find("fromTime") != nullptr ? *sample.find("fromTime") : Value();
  Value toTime = sample.find("toTime") != nullptr ? *sample.find("toTime") : Value();
  if (from.empty() || to.empty()) {
    // Stored without the entry as typed: read back from its times.
    from = locale::isoDateOf(first);
    // The end is exclusive, so one millisecond is taken off to find the last day: a block ending
    // at midnight of the 5th has the 4th as its last day.
    to = locale::isoDateOf(last - 1);
    // Times at midnight on both ends are read as whole days, and the hours are then null, as for
    // an entry saved without them.
    const bool wholeDays =
        locale::minuteOfDay(first) == 0 && locale::minuteOfDay(last) == 0 && last > first;
    fromTime = wholeDays ? Value() : Value(locale::clockText(first));
    // An end at midnight belongs to the day before, so it reads "24:00"; "00:00" would seem to
    // come before the start.
    toTime = wholeDays ? Value()
                       : Value(locale::minuteOfDay(last) == 0 ? std::string("24:00")
                                                              : locale::clockText(last));
  }
  const std::string reason = storedText(sample, "reason");
  // Extra hours take no time away, so no appointment is looked up for them. Passing `reach` keeps
  // the list to the appointments this caller may see.
  Array touched =
      kind == kExtraKind ? Array() : touchedAppointments(db, professionalId, intervals, &reach);
  // Counted before the array is moved into the result.
  const int count = static_cast<int>(touched.size());
  return Map{{"id", id},
             {"kind", kind},
             {"professionalId", professionalId.empty() ? Value() : Value(professionalId)},
             {"professionalName", std::move(professionalName)},
             {"from", from},
             {"to", to},
             {"fromTime", std::move(fromTime)},
             {"toTime", std::move(toTime)},
             {"reason", reason.empty() ? Value() : Value(reason)},
             {"touched", count},
             {"appointments", std::move(touched)},
             {"startsAt", timestampOf(first)}};
}

}  // namespace

Array touchedAppointments(const StoreRefs& db, std::string_view professionalId,
                          const std::vector<Interval>& intervals, const identity::Reach* reach) {
  // Gathers the days first, each one once, so that an appointment is read a single time even when
  // several stretches fall on its day.
  std::set<std::string> dates;
  for (const auto& [start, end] : intervals) {
    if (end <= start) continue;
    // An interval ending at midnight doesn't bring in the following day, because its last
    // millisecond belongs to the day before.
    for (std::string date = locale::isoDateOf(start); date <= locale::isoDateOf(end - 1);
         date = locale::addDays(date, 1)) {
      dates.insert(date);
    }
  }
  struct Found {
    int64_t start;
    std::string id;
    Map summary;
  };
  std::vector<Found> found;
  for (const std::string& date : dates) {
    QueryRef query = db.collection(kAppointments).where("localDate", "==", Value(date));
    // Without a professional the query covers everyone's appointments, as a block of the whole
    // practice needs.
    if (!professionalId.empty()) {
      query = query.where("professionalId", "==", Value(std::string(professionalId)));
    }
    for (const DocSnapshot& doc : query.get().docs) {
      if (isCancelled(storedText(*doc.data, "status"))) continue;
      if (reach != nullptr && !reach->seesAppointment(*doc.data)) continue;
      const auto start = timestampField(*doc.data, "startsAt");
      const auto end = timestampField(*doc.data, "endsAt");
      // An appointment lacking either time can't be compared and is passed over.
      if (!start || !end) continue;
      const bool touches = std::any_of(intervals.begin(), intervals.end(), [&](const Interval& i) {
        // Half-open test: a block from 10:00 to 11:00 touches an appointment from 10:45 to 11:15,
        // but not one that starts at 11:00 or ends at 10:00.
        return *start < i.second && i.first < *end;
      });
      if (touches)
        found.push_back({*start, std::string(doc.id()), appointmentSummary(doc, *start, *end)});
    }
  }
  // Ties on the start are settled by id, so the same appointments come out in the same order each
  // time.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.start != b.start ? a.start < b.start : a.id < b.id;
  });
  Array out;
  for (Found& each : found) out.emplace_back(std::move(each.summary));
  return out;
}

// Creates an entry, or replaces the one named by the request's id, and returns its id with the
// appointments that fall inside a block. These are reported, not refused: the block is saved all
// the same and the appointments stay as they were.
Value saveException(const StoreRefs& db, const identity::Caller& caller,
                    const ExceptionSaveRequest& request, int64_t nowMillis) {
  const CheckedEntry entry = checkEntry(db, caller, request, nowMillis);
  const std::string given = trimmedOr(request.id);
  if (!given.empty() && !isDocumentId(given)) refuse("not-found", kNoExceptionMessage);
  // Chosen outside the transaction, so the stretches and their document ids are fixed before its
  // body starts.
  const std::string entryId = given.empty() ? autoId() : given;
  const auto parts = stretches(entry, entryId);

  db.runTransaction([&](Transaction& transaction) {
    if (!given.empty()) {
      const std::vector<DocSnapshot> old =
          documentsOf(transaction.get(db.collection(kExceptions)).docs, given);
      if (old.empty()) refuse("not-found", kNoExceptionMessage);
      // checkEntry looked at the professional in the request; this looks at the one on the stored
      // documents. Moving an entry from one professional to another therefore needs permission for
      // both.
      checkMayChange(caller, old);
      for (const DocSnapshot& doc : old) {
        // Removes the documents that the new version no longer uses: cutting 2 to 4 March down to
        // the 3rd drops "_20260304", and changing from hours to whole days drops all the dated
        // ones. Left in place, they would go on being listed as part of the entry. Those kept are
        // overwritten below.
        const bool rewritten = std::any_of(
            parts.begin(), parts.end(), [&](const auto& part) { return part.first == doc.id(); });
        if (!rewritten) transaction.remove(db.doc(doc.path));
      }
    }
    for (const auto& [docId, stretch] : parts) {
      transaction.set(db.doc(documentPath(kExceptions, docId)),
                      exceptionRecord(entry, entryId, stretch, caller));
    }
    activity::Activity saved;
    saved.action = entry.isBlock() ? "schedule.block" : "schedule.extra";
    saved.record = documentPath(kExceptions, entryId);
    saved.details = Map{
        {"professionalId", entry.professionalId.empty() ? Value() : Value(entry.professionalId)},
        {"from", entry.from},
        {"to", entry.to},
        {"fromTime", entry.fromMinute ? Value(locale::minutesClock(*entry.fromMinute)) : Value()},
        {"toTime", entry.toMinute ? Value(locale::minutesClock(*entry.toMinute)) : Value()},
        {"reason", entry.reason},
        {"changed", !given.empty()}};
    activity::recordWithCommit(db.store(), {std::move(saved)});
  });

  std::vector<Interval> intervals;
  intervals.reserve(parts.size());
  for (const auto& part : parts) intervals.push_back(part.second);
  // Looked up after the transaction, with the stretches just saved.
  return Map{
      {"id", entryId},
      {"appointments",
       entry.isBlock() ? touchedAppointments(db, entry.professionalId, intervals) : Array()}};
}

// Takes the id of the entry and removes all its documents together. The id of a single day, such
// as "abc_20260302", is refused as not found when that document names "abc" as its entry.
Value removeException(const StoreRefs& db, const identity::Caller& caller, std::string_view id) {
  if (!isDocumentId(id)) refuse("not-found", kNoExceptionMessage);
  db.runTransaction([&](Transaction& transaction) {
    const std::vector<DocSnapshot> documents =
        documentsOf(transaction.get(db.collection(kExceptions)).docs, id);
    if (documents.empty()) refuse("not-found", kNoExceptionMessage);
    checkMayChange(caller, documents);
    for (const DocSnapshot& doc : documents) transaction.remove(db.doc(doc.path));
    activity::Activity removed;
    removed.action = "schedule.remove";
    removed.record = documentPath(kExceptions, id);
    // The first document can speak for the entry; `from` and `to` come out empty for one stored
    // without them.
    removed.details = Map{{"kind", storedText(*documents.front().data, "kind")},
                          {"from", storedText(*documents.front().data, "from")},
                          {"to", storedText(*documents.front().data, "to")}};
    activity::recordWithCommit(db.store(), {std::move(removed)});
  });
  return Value();
}

Value listExceptions(const StoreRefs& db, const identity::Caller& caller, std::string_view from,
                     std::string_view to, std::string_view professionalId) {
  if (!locale::isIsoDate(from) || !locale::isIsoDate(to) || to < from) {
    refuse("invalid-argument", "Las fechas no son válidas.");
  }
  const int64_t start = locale::practiceMidnight(from);
  // `to` is included, so the range ends at the next midnight: 1 to 31 March ends as 1 April
  // begins.
  const int64_t end = locale::practiceMidnight(locale::addDays(to, 1));
  const identity::Reach reach = identity::Reach::of(db.store(), caller);
  std::map<std::string, std::vector<DocSnapshot>> entries;
  for (const DocSnapshot& doc : db.collection(kExceptions).get().docs) {
    const std::string own = storedText(*doc.data, "professionalId");
    // Entries without a professional stay in the list whichever professional is asked for, since
    // they apply to the whole practice.
    if (!professionalId.empty() && !own.empty() && own != professionalId) continue;
    // Both times are dereferenced below, in the range test and in the sort, so documents without
    // them are dropped here.
    if (!timestampField(*doc.data, "startsAt") || !timestampField(*doc.data, "endsAt")) continue;
    entries[entryIdOf(doc)].push_back(doc);
  }
  std::vector<Map> listed;
  for (const auto& [id, docs] : entries) {
    // The range is tested after grouping, and one document inside it is enough. An entry with
    // hours from 30 January to 2 February is thus listed for February with its full dates and the
    // appointments of all four days.
    const bool inRange = std::any_of(docs.begin(), docs.end(), [&](const DocSnapshot& doc) {
      return *timestampField(*doc.data, "startsAt") < end &&
             start < *timestampField(*doc.data, "endsAt");
    });
    if (inRange) listed.push_back(listedEntry(db, reach, id, docs));
  }
  // Orders entries by their earliest start; those that start together keep the id order of the
  // map.
  std::stable_sort(listed.begin(), listed.end(), [](const Map& a, const Map& b) {
    return *timestampField(a, "startsAt") < *timestampField(b, "startsAt");
  });
  Array out;
  for (Map& entry : listed) out.emplace_back(std::move(entry));
  return out;
}

}  // namespace quelvo::appointments
