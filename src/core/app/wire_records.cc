/*
 * Builds the shapes shared by several command files out of the `wire` functions, as plain values
 * with no state, each call returning a fresh copy.
 */
#include "core/app/wire_records.h"

#include <utility>

namespace quelvo::app {

// When `written` is a record as well, a map that fits neither alternative is reported against the
// whole union, because two alternatives are of its kind.
WireType saveReplyShape(WireType written) {
  return wire::oneOf(
      {wire::record({wire::field("messages", wire::listOf(wire::text()))}), std::move(written)});
}

// Closed record: an extra key is a mismatch, and `patientPhone` and `typeId` must be present even
// when null.
WireType touchedAppointmentShape() {
  return wire::record(
      "TouchedAppointment",
      {wire::field("id", wire::text()), wire::field("startsAt", wire::timestamp()),
       wire::field("endsAt", wire::timestamp()), wire::field("localDate", wire::text()),
       wire::field("time", wire::text()), wire::field("day", wire::text(), "\"lun 2/3\""),
       wire::field("patientName", wire::text()), wire::field("patientDni", wire::text()),
       wire::field("patientPhone", wire::nullable(wire::text())),
       wire::field("professionalId", wire::text()), wire::field("professionalName", wire::text()),
       wire::field("typeId", wire::nullable(wire::text())), wire::field("status", wire::text())},
      "An appointment a block or a closed day touches.");
}

// A named union of exact texts, so mismatches print "CoverageItem" instead of the four literals.
WireType coverageItemShape() {
  return wire::named("CoverageItem",
                     wire::literals({"memberNumber", "order", "token", "authorization"}),
                     "What a visit may lack: the member number, the order or voucher, the token, "
                     "the authorization.");
}

// `signature` has no counterpart among the texts of `CoverageItem`.
WireType coverageNeedsShape() {
  return wire::record(
      "CoverageNeeds",
      {wire::field("memberNumber", wire::boolean()), wire::field("order", wire::boolean()),
       wire::field("token", wire::boolean()), wire::field("authorization", wire::boolean()),
       wire::field("signature", wire::boolean())},
      "What an insurer asks a visit for.");
}

}  // namespace quelvo::app
