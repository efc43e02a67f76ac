#include "core/appointments/status_change.h"

#include <array>
#include <string>

#include "core/appointments/calls.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"

namespace quelvo::appointments {
namespace {

struct Move {
  std::string_view from;
  std::string_view to;
};

// The detail's buttons: "Confirmó", "Llegó", "Hacer pasar", "Deshacer llegada", "Finalizar" and
// "Ausente", each from the statuses that show it.
constexpr std::array<Move, 9> kOfferedMoves = {{
    {kReservado, kConfirmado},
    {kReservado, kEnSala},
    {kConfirmado, kEnSala},
    {kAusente, kEnSala},
    {kEnSala, kEnAtencion},
    {kEnSala, kConfirmado},
    {kEnAtencion, kAtendido},
    {kReservado, kAusente},
    {kConfirmado, kAusente},
}};

bool isDayOnlyStatus(std::string_view status) {
  return status == kEnSala || status == kEnAtencion || status == kAtendido;
}

void checkDay(std::string_view status, std::string_view localDate, std::string_view today) {
  if (isDayOnlyStatus(status) && localDate != today) {
    throw StoreError("failed-precondition", kNotTodayMessage);
  }
  // ISO dates compare as text.
  if (status == kAusente && localDate > today) {
    throw StoreError("failed-precondition", kFutureAbsenceMessage);
  }
}

}  // namespace

bool isOfferedMove(std::string_view from, std::string_view to) {
  for (const Move& move : kOfferedMoves) {
    if (move.from == from && move.to == to) return true;
  }
  return false;
}

Value changeAppointmentStatus(const StoreRefs& db, std::string_view memberId,
                              std::string_view appointmentId, std::string_view status,
                              std::string_view today) {
  if (!isDocumentId(appointmentId)) throw StoreError("invalid-argument", kNoAppointmentMessage);
  if (!isKnownStatus(status)) throw StoreError("invalid-argument", kBadStatusMessage);
  // A cancelled status written here would keep the slot locks and hold the time forever.
  if (isCancelled(status)) {
    throw StoreError("invalid-argument", "Para cancelar un turno usá «Cancelar turno».");
  }

  Map fields{{"status", status}};
  if (auto stamp = stampFieldFor(status); !stamp.empty()) {
    fields.set(std::string(stamp), FieldTransform::serverTimestamp());
  }
  fields.set("updatedAt", FieldTransform::serverTimestamp());
  fields.set("updatedBy", memberId);
  const DocRef ref = db.doc(documentPath(kAppointments, appointmentId));
  // Read and written in one section: a card left open on a stale status cannot bring a finished
  // or cancelled appointment back, which would hold its time without its slot locks.
  db.runTransaction([&](Transaction& transaction) {
    const DocSnapshot snapshot = transaction.get(ref);
    // A missing appointment fails at the commit with the store's own error.
    if (snapshot.exists()) {
      const Map& appointment = *snapshot.data;
      if (!isOfferedMove(storedText(appointment, "status"), status)) {
        throw StoreError("failed-precondition", kWrongMoveMessage);
      }
      checkDay(status, storedText(appointment, "localDate"), today);
      // Called in: the waiting room's screen shows it, in the same commit as the status.
      if (status == kEnAtencion) {
        const CollectionRef calls = db.collection(kCalls);
        for (const std::string& path : callsToDrop(transaction.get(calls).docs)) {
          transaction.remove(db.doc(path));
        }
        const std::string professionalId = storedText(appointment, "professionalId");
        DocumentPtr professional;
        if (isDocumentId(professionalId)) {
          professional = transaction.get(db.doc(documentPath(kProfessionals, professionalId))).data;
        }
        transaction.create(calls.doc(), callRecord(appointment, professional.get()));
      }
    }
    transaction.update(ref, fields);
  });
  return Value();
}

}  // namespace quelvo::appointments
