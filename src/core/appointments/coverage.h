// Coverage: what an insurer pays a visit only with, and what the front desk recorded on the
// visit for it. An insurer asks for the patient's member number always, and, by its flags, the
// doctor's order or the patient's voucher ("bono", `orderNumber`), a token validated at the desk
// (`token`), an authorization asked for beforehand (`authorization`) and the patient's signature
// on the month's sheet; a private visit ("Particular") asks for nothing. The appointment keeps
// its coverage in its own fields, beside the insurer, member number and plan copied at booking,
// so the month's close reads each visit as it was billed. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_COVERAGE_H_
#define QUELVO_CORE_APPOINTMENTS_COVERAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/identity/caller.h"
#include "core/store/store_refs.h"
#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr char kCancelledCoverageMessage[] =
    "Ese turno está cancelado: no se factura ni lleva datos de cobertura.";
inline constexpr char kPrivateCoverageMessage[] =
    "Es un turno particular: no lleva datos de obra social.";
inline constexpr char kCoverageNotAllowedMessage[] =
    "No tenés permiso para cargar la cobertura de ese turno.";
inline constexpr char kPastCoverageMessage[] =
    "La cobertura de un turno pasado la corrige Secretaría o Administración.";
inline constexpr char kBadCoverageMessage[] = "Los datos de cobertura no son válidos.";

// What an insurer asks a visit for.
struct CoverageNeeds {
  bool memberNumber = false;
  bool order = false;
  bool token = false;
  bool authorization = false;
  bool signature = false;
};

// The needs of the stored insurer `insurer` (null: a private visit, which needs nothing). A
// flag stored as anything but true asks for nothing, so records kept before a flag existed read
// as not asking for it.
CoverageNeeds coverageNeedsOf(const Map* insurer);

// The needs of an appointment's insurer, read from the store by its stored `insurerId`; an
// insurer whose record is gone still asks for the member number.
CoverageNeeds coverageNeedsFor(const Store& store, const Map& appointment);

// What `appointment` lacks of `needs`, in this order: "memberNumber", "order", "token",
// "authorization" (the signature is given on paper, never recorded). A blank field counts as
// missing.
std::vector<std::string> missingCoverage(const Map& appointment, const CoverageNeeds& needs);

// What is missing as the month's sheets say it: "N.º de afiliado, orden, token, autorización".
std::string missingText(const std::vector<std::string>& missing);

// {memberNumber, order, token, authorization, signature} as booleans.
Value coverageNeedsValue(const CoverageNeeds& needs);

// The fields of recordCoverage: each one left out stays as stored, an empty text clears it.
struct CoverageRequest {
  std::string appointmentId;
  std::optional<std::string> orderNumber;
  std::optional<std::string> token;
  std::optional<std::string> authorization;
  std::optional<std::string> memberNumber;
  std::optional<std::string> plan;
};

// Texts longer than this are refused by their field.
inline constexpr size_t kMaxCoverageText = 60;

// Records on the appointment what the request gives, trimmed, in one commit with `updatedBy`
// and `updatedAt`; a member number recorded for a patient whose record has none, with the same
// insurer, is kept on the patient too. Who: Administración and Secretaría on any visit; a
// professional on their own appointments of today and later (on the past ones too when the
// practice works alone) — kCoverageNotAllowedMessage or kPastCoverageMessage
// ("permission-denied") otherwise. Refused: an unknown appointment ("not-found"), a cancelled
// one or a private one (kCancelledCoverageMessage, kPrivateCoverageMessage,
// "failed-precondition"), a text over kMaxCoverageText or with a line break and a plan that the
// insurer does not have ("invalid-argument", naming the field). `today` is the practice's ISO
// date. Answers {appointmentId, needs, missing}.
Value recordCoverage(const StoreRefs& db, const identity::Caller& caller,
                     const CoverageRequest& request, std::string_view today);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_COVERAGE_H_
