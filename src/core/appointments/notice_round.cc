/*
 * Builds the list of notices to send and records which were sent. noticeList gathers appointments
 * by date and noticeListFor by id; both sort them by start and hand them to roundOf, which filters
 * them, builds a row for each one kept and counts. A row is the answer of noticeForAppointment
 * plus the appointment's own fields, and whether it is done comes from the stored marks rather
 * than from a separate flag. markNoticeSent and removeNoticeMark change those marks through
 * changeMarks, which checks the caller's reach and reads and writes the list in one transaction.
 */
#include "core/appointments/notice_round.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/appointments/booking_context.h"
#include "core/appointments/notice_marks.h"
#include "core/appointments/notice_panel.h"
#include "core/appointments/records.h"
#include "core/appointments/replies.h"
#include "core/appointments/status.h"
#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/identity/member.h"
#include "core/identity/reach.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

// Bounds the search of nextWorkingDate, which makes one query per day: an agenda with nothing
// ahead costs 366 of them before the fallback to tomorrow.
constexpr int kDaysLookedAhead = 366;

// In start order, ties by id.
void sortByStart(std::vector<DocSnapshot>& docs) {
  // The comparison dereferences `data`, so the documents must exist; noticeListFor drops missing
  // ones before sorting. An appointment without a stored start counts as 0 and goes first.
  std::stable_sort(docs.begin(), docs.end(), [](const DocSnapshot& a, const DocSnapshot& b) {
    const int64_t aStart = timestampField(*a.data, "startsAt").value_or(0);
    const int64_t bStart = timestampField(*b.data, "startsAt").value_or(0);
    return aStart != bStart ? aStart < bStart : a.id() < b.id();
  });
}

// `reach` has three states: no value means no limit by professional, an id limits the query to
// that professional, and an empty id means an agenda that does not exist.
std::vector<DocSnapshot> appointmentsOn(const StoreRefs& db,
                                        const std::optional<std::string>& reach,
                                        const std::string& isoDate) {
  // Answered before the query, which would otherwise look for appointments whose `professionalId`
  // is empty.
  if (reach && reach->empty()) return {};
  QueryRef query = db.collection(kAppointments).where("localDate", "==", Value(isoDate));
  if (reach) query = query.where("professionalId", "==", Value(*reach));
  std::vector<DocSnapshot> docs = query.get().docs;
  sortByStart(docs);
  return docs;
}

bool isDueNotice(const Map& appointment) { return !isCancelled(storedText(appointment, "status")); }

// A cancelled appointment stays in the round once its patient was told anything else.
bool needsCancellationNotice(const Map& appointment) {
  // Concerns the practice's own cancellations. One whose patient was told nothing has no notice to
  // correct and stays out. The mark that the cancellation was sent does not drop the row: the
  // earlier mark still stands, so the row remains, now done.
  if (storedText(appointment, "status") != kCanceladoConsultorio) return false;
  return hasMarkOfKind(appointment, "CONFIRMACION") || hasMarkOfKind(appointment, "RECORDATORIO");
}

// The patient's own cancellation is their answer: it stays in the round as "Canceló", with its
// freed time, and owes no notice.
bool isPatientsCancellation(const Map& appointment) {
  return storedText(appointment, "status") == kCanceladoPaciente;
}

bool belongsInRound(const Map& appointment) {
  return isDueNotice(appointment) || needsCancellationNotice(appointment) ||
         isPatientsCancellation(appointment);
}

std::string nextWorkingDate(const StoreRefs& db, const std::optional<std::string>& reach,
                            int64_t nowMillis) {
  const std::string today = locale::todayInPractice(nowMillis);
  // Starts at tomorrow and skips days that hold only cancelled appointments. On a Friday with a
  // free weekend, days 1 and 2 find nothing and day 3 answers Monday. Closed days are not skipped,
  // since appointments still standing on them have patients to tell.
  for (int days = 1; days <= kDaysLookedAhead; ++days) {
    std::string date = locale::addDays(today, days);
    for (const DocSnapshot& doc : appointmentsOn(db, reach, date)) {
      if (isDueNotice(*doc.data)) return date;
    }
  }
  return locale::addDays(today, 1);
}

Value textOrNull(const Map& document, std::string_view key) {
  const std::string text = storedText(document, key);
  return text.empty() ? Value() : Value(text);
}

// The two flags are measured differently in `row`: any stored phone counts, even one that gets no
// links, while the e-mail counts when the notice has a mail link.
Value missingContact(bool hasPhone, bool hasEmail) {
  if (!hasPhone && !hasEmail) return "Sin teléfono ni mail";
  if (!hasPhone) return "Sin teléfono";
  if (!hasEmail) return "Sin mail";
  return Value();
}

// What the row asks for until its notice is sent: a cancellation, because the practice
// cancelled, closed the day or blocked the agenda.
Value rowNote(bool cancelled, const Value& closed, const Value& blocked) {
  if (cancelled) return kCancelledRowNote;
  if (closed.isString()) return "Día cerrado (" + closed.asString() + ") — avisar cancelación";
  // `blocked` already carries its reason, so the note may read "Agenda bloqueada: Congreso —
  // avisar cancelación".
  if (blocked.isString()) return blocked.asString() + " — avisar cancelación";
  return Value();
}

Map row(const StoreRefs& db, const identity::Caller& caller, const DocSnapshot& doc,
        double confirmationHours, int64_t nowMillis) {
  const Map& appointment = *doc.data;
  Map notice = noticeForAppointment(db, appointment, nowMillis, &caller);
  const std::string kind = storedText(notice, "kind");
  const std::string status = storedText(appointment, "status");
  // Compares the marks with the kind that fits now, on any channel. An appointment confirmed five
  // days ahead is done at first; once its start is under 48 hours away the kind becomes
  // RECORDATORIO, no mark of that kind stands, and the row is pending again.
  const bool done = hasMarkOfKind(appointment, kind) || isPatientsCancellation(appointment);
  const bool cancelled = isCancelled(status);
  const std::string phone = storedText(appointment, "patientPhone");
  const Map& links = notice.find("links")->asMap();
  const int64_t startsAt = timestampField(appointment, "startsAt").value_or(0);
  // Without a stored end the row ends when it starts, so `endsAt` has a time even then.
  const int64_t endsAt = timestampField(appointment, "endsAt").value_or(startsAt);

  Map answer{{"id", std::string(doc.id())},
             {"startsAt", Timestamp::fromMillis(static_cast<double>(startsAt))},
             {"time", locale::clockText(startsAt)},
             {"patientName", storedText(appointment, "patientName")},
             {"professionalName", storedText(appointment, "professionalName")},
             {"phone", phone.empty() ? Value() : Value(phone)},
             {"endsAt", Timestamp::fromMillis(static_cast<double>(endsAt))},
             {"professionalId", storedText(appointment, "professionalId")},
             {"typeId", textOrNull(appointment, "typeId")},
             {"status", status},
             {"cancelled", cancelled},
             {"reply", replyOf(status)},
             {"unconfirmed", isUnconfirmed(status, startsAt, confirmationHours, nowMillis)},
             {"note",
              done ? Value() : rowNote(cancelled, *notice.find("closed"), *notice.find("blocked"))},
             {"missing", missingContact(!phone.empty(), links.find("mail") != nullptr)}};
  // The two maps share no key: `note` belongs to the row and `notes` to the notice. A key added to
  // noticeForAppointment reaches the rows through this loop, so it must not reuse one set above.
  for (const auto& [key, value] : notice) answer.set(key, value);
  answer.set("done", done);
  return answer;
}

// The signed-in member's full name, as marks show it; empty when the record cannot be read.
std::string callerName(const StoreRefs& db, const identity::Caller& caller) {
  // The uid becomes part of a document path, so one that is not a valid id gives no name instead
  // of a lookup. The mark still carries the uid.
  if (!isDocumentId(caller.uid)) return {};
  DocumentPtr member = db.doc(identity::memberPath(caller.uid)).get().data;
  return member != nullptr ? identity::memberFromDocument(caller.uid, *member).fullName
                           : std::string();
}

// Changes the appointment's marks in one transaction: `change` edits the stored list and says
// whether anything changed (nothing is written otherwise). Answers the labelled marks after.
// A professional outside a practice that works alone reaches only their own appointments.
template <typename Change>
Value changeMarks(const StoreRefs& db, const identity::Caller& caller,
                  const std::string& appointmentId, Change&& change) {
  const identity::Reach reach = identity::Reach::of(db.store(), caller);
  const DocRef ref = db.doc(documentPath(kAppointments, appointmentId));
  return db.runTransaction([&](Transaction& transaction) -> Value {
    // The list is read in the transaction that writes it because the update below replaces the
    // whole field: a list read earlier could erase a mark another caller had added meanwhile.
    const DocSnapshot snapshot = transaction.get(ref);
    if (!snapshot.exists()) throw StoreError("not-found", kMissingAppointmentMessage);
    const Map& appointment = *snapshot.data;
    if (!reach.seesAppointment(appointment)) {
      throw StoreError("permission-denied", kNotYourAppointmentMessage);
    }
    // `marks` is a copy for `change` to edit, while `appointment` keeps the stored list. A missing
    // field, or one that is not a list, starts as an empty list.
    Array marks;
    if (const Value* stored = appointment.find(kNoticesSentField); stored && stored->isArray()) {
      marks = stored->asArray();
    }
    // `change` must answer true whenever it edited `marks`, since on false the copy is discarded
    // and the answer shows the stored list.
    if (!change(appointment, marks)) return labelledMarks(appointment, &caller);
    transaction.update(ref, Map{{std::string(kNoticesSentField), marks}});
    // The snapshot predates the update, so the answer comes from a copy of the appointment given
    // the new list. `marks` is moved only here, after the update has used it.
    Map after = appointment;
    after.set(std::string(kNoticesSentField), std::move(marks));
    return labelledMarks(after, &caller);
  });
}

// The round over `docs` (in start order): a row per appointment that belongs in it, and the
// counts. A patient's own cancellation is listed but owes no notice, so it is not counted.
Value roundOf(const StoreRefs& db, const identity::Caller& caller,
              const std::vector<DocSnapshot>& docs, const std::string& date, Value closed,
              int64_t nowMillis) {
  DocumentPtr practice = db.doc(kPracticePath).get().data;
  // Without a practice record the hours are 0, the value that stands for a practice that does not
  // ask for confirmation.
  const double confirmationHours = practice ? confirmationHoursBefore(*practice) : 0;
  Array rows;
  int total = 0;
  int done = 0;
  int unconfirmed = 0;
  for (const DocSnapshot& doc : docs) {
    if (!belongsInRound(*doc.data)) continue;
    Map next = row(db, caller, doc, confirmationHours, nowMillis);
    // With five standing appointments, two of them done, and one the patient cancelled, there are
    // six rows, `total` is 5 and `done` is 2. Counting the sixth, which is done from the start,
    // would show progress nobody made.
    if (!isPatientsCancellation(*doc.data)) {
      ++total;
      if (next.find("done")->asBool()) ++done;
    }
    if (next.find("unconfirmed")->asBool()) ++unconfirmed;
    rows.push_back(std::move(next));
  }
  return Map{{"date", date},
             {"closed", std::move(closed)},
             {"total", total},
             {"done", done},
             {"unconfirmed", unconfirmed},
             {"confirmationHours", confirmationHours},
             {"rows", std::move(rows)}};
}

}  // namespace

Value noticeList(const StoreRefs& db, const identity::Caller& caller,
                 const std::optional<std::string>& isoDate, int64_t nowMillis) {
  if (isoDate && !locale::isIsoDate(*isoDate)) {
    throw StoreError("invalid-argument", kBadRoundDateMessage);
  }
  // A professional's round is their own agenda's, nothing for every professional. A
  // professional without a linked record has none, which the empty id gives.
  const std::optional<std::string> reach = identity::Reach::of(db.store(), caller).ownAgenda();
  // A given date is used as it is, today or a past day included; only the default looks ahead.
  const std::string date = isoDate ? *isoDate : nextWorkingDate(db, reach, nowMillis);
  const std::optional<std::string> closed = holidayName(db, date);
  return roundOf(db, caller, appointmentsOn(db, reach, date), date,
                 closed ? Value(*closed) : Value(), nowMillis);
}

Value noticeListFor(const StoreRefs& db, const identity::Caller& caller,
                    const Array& appointmentIds, int64_t nowMillis) {
  // The size is checked before any path is built or document read.
  if (appointmentIds.size() > kMaxRoundAppointments) {
    throw StoreError("invalid-argument", kBadRoundAppointmentsMessage);
  }
  std::vector<DocRef> refs;
  for (const Value& id : appointmentIds) {
    // One malformed entry refuses the whole list, unlike a well-formed id whose appointment is
    // gone, which is left out further down.
    if (!id.isString() || !isDocumentId(id.asString())) {
      throw StoreError("invalid-argument", kBadRoundAppointmentsMessage);
    }
    refs.push_back(db.doc(documentPath(kAppointments, id.asString())));
  }
  const identity::Reach reach = identity::Reach::of(db.store(), caller);
  std::vector<DocSnapshot> docs;
  for (DocSnapshot& doc : db.getAll(refs)) {
    // Existence is tested first because the reach check dereferences `data`.
    if (!doc.exists() || !reach.seesAppointment(*doc.data)) continue;
    // An id named twice would give two rows and count twice. The scan is linear for each document,
    // at most about two million comparisons for a full list of 2000.
    if (std::any_of(docs.begin(), docs.end(),
                    [&](const DocSnapshot& seen) { return seen.id() == doc.id(); })) {
      continue;
    }
    docs.push_back(std::move(doc));
  }
  sortByStart(docs);
  // Relies on the sort above: the front is the earliest appointment kept. The date is taken before
  // roundOf leaves out those that do not belong in a round.
  const std::string date = docs.empty() ? locale::todayInPractice(nowMillis)
                                        : storedText(*docs.front().data, "localDate");
  return roundOf(db, caller, docs, date, Value(), nowMillis);
}

Value markNoticeSent(const StoreRefs& db, const identity::Caller& caller,
                     const NoticeMarkRequest& request, int64_t nowMillis) {
  if (!isDocumentId(request.appointmentId)) {
    throw StoreError("invalid-argument", kNoAppointmentMessage);
  }
  // Kind and channel are checked before anything is read. A row is done when a mark's kind matches
  // a noticeKindName, so an unknown name stored here would never settle one.
  if (!isNoticeKindName(request.kind) || !isNoticeChannel(request.channel)) {
    throw StoreError("invalid-argument", kBadNoticeMarkMessage);
  }
  const std::string byName = callerName(db, caller);
  return changeMarks(db, caller, request.appointmentId, [&](const Map& appointment, Array& marks) {
    // A notice sent again on the same channel is the same notice: it keeps its first mark.
    if (hasMarkOfKind(appointment, request.kind, request.channel)) return false;
    marks.push_back(
        noticeMark(autoId(), request.kind, request.channel, nowMillis, caller.uid, byName));
    return true;
  });
}

Value removeNoticeMark(const StoreRefs& db, const identity::Caller& caller,
                       const NoticeUnmarkRequest& request, int64_t nowMillis) {
  if (!isDocumentId(request.appointmentId)) {
    throw StoreError("invalid-argument", kNoAppointmentMessage);
  }
  const std::string byName = callerName(db, caller);
  return changeMarks(db, caller, request.appointmentId, [&](const Map&, Array& marks) {
    for (Value& entry : marks) {
      // A mark already taken back is passed over, so taking it back twice ends in "not-found" and
      // the first removal's name and time stay as they were.
      if (!entry.isMap() || entry.asMap().contains("removedAt")) continue;
      if (markId(entry.asMap()) != request.markId) continue;
      if (!mayRemoveMark(entry.asMap(), caller)) {
        throw StoreError("permission-denied", kNotYourMarkMessage);
      }
      // The entry is copied, extended and put back in its place, which keeps the order of the list
      // and the fields of the original mark. Only the first match is changed.
      Map mark = entry.asMap();
      mark.set("removedAt", Timestamp::fromMillis(static_cast<double>(nowMillis)));
      mark.set("removedByUid", caller.uid);
      mark.set("removedByName", byName);
      entry = Value(std::move(mark));
      return true;
    }
    // Throwing here, like the permission error above, leaves changeMarks before its update, so
    // nothing is written.
    throw StoreError("not-found", kNoSuchMarkMessage);
  });
}

}  // namespace quelvo::appointments
