/*
 * Checks the lookups on appointment status codes: whether a code is known, its label, whether it
 * counts as cancelled, and which field holds its time.
 */
#include "core/appointments/status.h"

#include <gtest/gtest.h>

namespace quelvo::appointments {
namespace {

struct StatusCase {
  std::string_view status;
  std::string_view label;
  bool cancelled;
  // Empty where stampFieldFor names no field for the status.
  std::string_view stamp;
};

TEST(StatusTest, EveryStatusHasItsLabelCancelFlagAndStamp) {
  const StatusCase cases[] = {
      {"RESERVADO", "Reservado", false, ""},
      {"CONFIRMADO", "Confirmado", false, "confirmedAt"},
      {"EN_SALA", "En sala", false, "arrivedAt"},
      {"EN_ATENCION", "En atención", false, "calledAt"},
      {"ATENDIDO", "Atendido", false, "finishedAt"},
      {"AUSENTE", "Ausente", false, ""},
      {"CANCELADO_PACIENTE", "Canceló el paciente", true, ""},
      {"CANCELADO_CONSULTORIO", "Cancelado", true, ""},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_TRUE(isKnownStatus(c.status));
    EXPECT_EQ(statusLabel(c.status), c.label);
    EXPECT_EQ(isCancelled(c.status), c.cancelled);
    EXPECT_EQ(stampFieldFor(c.status), c.stamp);
  }
}

TEST(StatusTest, OtherTextsAreNoStatus) {
  // Codes match whole and by case. "CANCELADO" begins two real codes but is not one, so
  // isCancelled must not test for the prefix alone.
  for (std::string_view text : {"", "reservado", "CANCELADO", "PENDIENTE"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(isKnownStatus(text));
    EXPECT_FALSE(isCancelled(text));
    EXPECT_EQ(statusLabel(text), "");
  }
}

}  // namespace
}  // namespace quelvo::appointments
