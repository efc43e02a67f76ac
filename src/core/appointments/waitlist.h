// The waiting list ("Lista de espera"): patients who want an earlier or another time, each entry
// with what would suit them — a professional or any, a type of appointment, a range of dates,
// weekdays (1 Monday … 7 Sunday) and a range of hours — kept in "orgs/local/waitlist/{id}".
// When a time frees, the entries it fits are offered, oldest first: a ready WhatsApp message
// naming the time, opened from the core's own link, or the time itself ("Dar el turno",
// waitlistBook). Who reads and changes which entries is identity/reach.h's: a professional
// outside a practice working alone reaches only the entries for their own professional record.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_WAITLIST_H_
#define QUELVO_CORE_APPOINTMENTS_WAITLIST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/activity/activity_entry.h"
#include "core/base/checked_when_read.h"
#include "core/identity/caller.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

inline constexpr std::string_view kWaitlist = "orgs/local/waitlist";
inline constexpr char kNoWaitlistEntryMessage[] = "Esa persona ya no está en la lista de espera.";
inline constexpr char kBadWaitlistMessage[] = "Los datos de la lista de espera no son válidos.";
// The longest note an entry keeps, in UTF-16 units as the screen counts them.
inline constexpr size_t kMaxWaitlistNote = 200;

struct WaitlistAddRequest {
  std::string patientDni;
  std::optional<std::string> professionalId;  // any professional when left out or empty
  std::optional<std::string> typeId;
  std::optional<std::string> fromDate;  // ISO dates, both included
  std::optional<std::string> toDate;
  std::optional<Array> weekdays;        // whole numbers 1 (Monday) to 7 (Sunday); none: any day
  std::optional<std::string> fromTime;  // "HH:mm"; the time must start at or after it
  std::optional<std::string> toTime;    // "HH:mm" or "24:00"; the time must end by it
  std::optional<std::string> note;
};

// Checks and writes one entry, answering {id}. Refusals, in this order: who may (a
// professional only for their own record, "permission-denied"); the patient ("not-found"
// kNoPatientMessage); the professional ("not-found" / "failed-precondition" as booking words
// them); the type ("not-found", or "invalid-argument" when it is another professional's); dates,
// weekdays, hours and the note ("invalid-argument", each in its own words); the same patient
// already waiting for the same professional (or for any, "failed-precondition").
Value waitlistAdd(const StoreRefs& db, const identity::Caller& caller,
                  const WaitlistAddRequest& request, int64_t nowMillis);

// Takes the entry off the list; answers null. "not-found" kNoWaitlistEntryMessage when it is not
// there; a professional only for their own record's entries.
Value waitlistRemove(const StoreRefs& db, const identity::Caller& caller, std::string_view id);

// The entries for `professionalId` (and those for any professional) or, when it is empty, every
// entry, of those the caller reaches, oldest first. Each entry is its stored fields with "id",
// `when` (what suits the patient, in words: "Lunes y miércoles · de 14:00 a 18:00 · del 2/3 al
// 15/3", or "Cualquier día y horario"), `expired` (its last date has passed) and `lastOffer` (the
// last time offered by WhatsApp: {at, startsAt, time}, or null).
Value waitlistList(const StoreRefs& db, const identity::Caller& caller,
                   std::string_view professionalId, int64_t nowMillis);

struct WaitlistMatchRequest {
  std::string professionalId;
  std::string startsAt;  // ISO 8601
  std::optional<double> durationMin;
};

// The entries the freed time fits, oldest first, each as waitlistList lists it plus `offer`:
// {text (the message naming the time), whatsapp (whether WhatsApp reaches the patient's phone),
// note (why not, or null)}. A time fits an entry of that professional or of any, on a day within
// its dates and weekdays, starting at or after its first hour and ending by its last (its
// type's length, else `durationMin`), when its type is no longer than `durationMin` and fits the
// professional, and when the patient has no appointment at that time (one they keep, or the one
// they gave back). A time already
// begun fits none. "invalid-argument" "Horario inválido" for a start that does not read.
Value waitlistMatches(const StoreRefs& db, const identity::Caller& caller,
                      const WaitlistMatchRequest& request, int64_t nowMillis);

struct WaitlistOfferRequest {
  std::string id;
  std::string professionalId;
  std::string startsAt;  // ISO 8601
};

// The WhatsApp link of the offer of `request.startsAt` to the entry's patient, built from the
// patient's phone as stored now. "not-found" for an entry or patient that is gone,
// "failed-precondition" with the reason when WhatsApp does not reach the phone.
std::string waitlistOfferLink(const StoreRefs& db, const identity::Caller& caller,
                              const WaitlistOfferRequest& request, int64_t nowMillis);

// Records on the entry that the offer opened ({at: now, startsAt, byUid} as `lastOffer`), in one
// commit; answers null. Nothing is written when the entry is gone.
Value recordWaitlistOffer(const StoreRefs& db, const identity::Caller& caller,
                          const WaitlistOfferRequest& request, int64_t nowMillis);

struct WaitlistBookRequest {
  std::string id;
  std::string professionalId;
  std::string startsAt;                 // ISO 8601
  CheckedWhenRead<std::string> typeId;  // the freed time's type, used when the entry names none
  CheckedWhenRead<double> durationMin;  // the freed time's length, without a type
  CheckedWhenRead<bool> isOverbook;     // the time is still held (an absent patient's)
};

// "Dar el turno": books the time for the entry's patient, checked exactly as a single booking
// (booking.h), and takes the entry off the list, in one commit. The entry's own type wins over
// the freed time's. Answers {appointmentId, publicToken}; the booking's refusals pass unchanged,
// and an entry that is gone is "not-found" kNoWaitlistEntryMessage.
Value waitlistBook(const StoreRefs& db, const identity::Caller& caller,
                   const WaitlistBookRequest& request, int64_t nowMillis);

// The activity record's line for a change of the entry `id` ("waitlist.add", "waitlist.remove",
// "waitlist.offer", "waitlist.book"): its patient and professional.
activity::Activity waitlistActivity(std::string action, const std::string& id, const Map& entry);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_WAITLIST_H_
