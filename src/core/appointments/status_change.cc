#include "core/appointments/status_change.h"

#include <string>

#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/store/store_error.h"

namespace quelvo::appointments {
Value changeAppointmentStatus(const ServerDb& db, std::string_view memberId,
                              std::string_view appointmentId, std::string_view status) {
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
  db.doc(documentPath(kAppointments, appointmentId)).update(fields);
  return Value();
}

}  // namespace quelvo::appointments
