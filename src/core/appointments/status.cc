/*
 * Answers every question about a status from one table, so a status and its properties change in a
 * single row. The lookups match the exact text, case included.
 */
#include "core/appointments/status.h"

#include <array>

namespace quelvo::appointments {
namespace {

struct StatusRow {
  std::string_view status;
  std::string_view label;
  std::string_view stampField;
  bool cancelled;
};

// The size must equal the number of rows: a larger one would add rows with an empty status, and
// isKnownStatus would then accept an empty text.
constexpr std::array<StatusRow, 8> kStatuses = {{
    {kReservado, "Reservado", "", false},
    {kConfirmado, "Confirmado", "confirmedAt", false},
    {kEnSala, "En sala", "arrivedAt", false},
    {kEnAtencion, "En atención", "calledAt", false},
    {kAtendido, "Atendido", "finishedAt", false},
    {kAusente, "Ausente", "", false},
    {kCanceladoPaciente, "Canceló el paciente", "", true},
    {kCanceladoConsultorio, "Cancelado", "", true},
}};

const StatusRow* findStatus(std::string_view status) {
  for (const StatusRow& row : kStatuses) {
    if (row.status == status) return &row;
  }
  return nullptr;
}

}  // namespace

bool isKnownStatus(std::string_view status) { return findStatus(status) != nullptr; }

// False also covers unknown texts, so callers that need a valid status check isKnownStatus as
// well.
bool isCancelled(std::string_view status) {
  const StatusRow* row = findStatus(status);
  return row != nullptr && row->cancelled;
}

std::string_view statusLabel(std::string_view status) {
  const StatusRow* row = findStatus(status);
  return row != nullptr ? row->label : std::string_view();
}

// Empty means either no stamp or an unknown status.
std::string_view stampFieldFor(std::string_view status) {
  const StatusRow* row = findStatus(status);
  return row != nullptr ? row->stampField : std::string_view();
}

}  // namespace quelvo::appointments
