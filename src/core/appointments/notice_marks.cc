/*
 * Builds the marks that record a notice sent by hand and turns stored ones into lines of text for
 * the screens. noticeMark writes the fields that labelledMarks and hasMarkOfKind read back, so
 * their names must stay in step. Both readers go through marksOf, which makes a list that is
 * absent or of another type count as no marks.
 */
#include "core/appointments/notice_marks.h"

#include <string>

#include "core/appointments/booking_context.h"
#include "core/appointments/records.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

std::string_view kindLabel(std::string_view kind) {
  if (kind == "CONFIRMACION") return "Confirmación";
  if (kind == "RECORDATORIO") return "Recordatorio";
  if (kind == "CANCELACION") return "Cancelación";
  // An unknown kind still gives a readable line: with an unknown channel too, it starts "✓ Aviso
  // por otro medio".
  return "Aviso";
}

std::string_view channelLabel(std::string_view channel) {
  if (channel == "WHATSAPP") return "WhatsApp";
  if (channel == "SMS") return "SMS";
  if (channel == "MAIL") return "Mail";
  return "otro medio";
}

// The pointer leads into `appointment` and lives no longer than it.
const Array* marksOf(const Map& appointment) {
  const Value* marks = appointment.find(kNoticesSentField);
  return marks != nullptr && marks->isArray() ? &marks->asArray() : nullptr;
}

}  // namespace

bool isNoticeKindName(std::string_view kind) {
  return kind == "CONFIRMACION" || kind == "RECORDATORIO" || kind == "CANCELACION";
}

bool isNoticeChannel(std::string_view channel) {
  return channel == "WHATSAPP" || channel == "SMS" || channel == "MAIL";
}

Map noticeMark(std::string_view kind, std::string_view channel, int64_t atMillis,
               std::string_view byUid, std::string_view byName) {
  return Map{{"kind", std::string(kind)},
             {"channel", std::string(channel)},
             {"at", Timestamp::fromMillis(static_cast<double>(atMillis))},
             {"byUid", std::string(byUid)},
             {"byName", std::string(byName)}};
}

Array labelledMarks(const Map& appointment) {
  Array labelled;
  const Array* marks = marksOf(appointment);
  if (marks == nullptr) return labelled;
  for (const Value& entry : *marks) {
    if (!entry.isMap()) continue;
    // The label goes on a copy; the stored marks keep no label.
    Map mark = entry.asMap();
    std::string label = "✓ ";
    label += kindLabel(storedText(mark, "kind"));
    label += " por ";
    label += channelLabel(storedText(mark, "channel"));
    // The time and the name bring their own separators, so a mark without a name ends at the time.
    if (auto at = timestampField(mark, "at")) label += " · " + locale::clockText(*at);
    if (std::string byName = storedText(mark, "byName"); !byName.empty()) label += " · " + byName;
    mark.set("label", std::move(label));
    labelled.push_back(std::move(mark));
  }
  return labelled;
}

bool hasMarkOfKind(const Map& appointment, std::string_view kind) {
  const Array* marks = marksOf(appointment);
  if (marks == nullptr) return false;
  for (const Value& entry : *marks) {
    if (entry.isMap() && storedText(entry.asMap(), "kind") == kind) return true;
  }
  return false;
}

}  // namespace quelvo::appointments
