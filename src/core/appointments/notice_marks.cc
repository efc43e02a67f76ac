/*
 * Builds, labels and searches the marks an appointment keeps of the notices sent for it. Readers
 * go through marksOf to reach the list and isStanding to pass over removed marks, which remain in
 * the list with a `removedAt`. Nothing here writes to the store or changes the appointment:
 * labelledMarks works on copies, and noticeMark hands back a new mark for the caller to keep.
 */
#include "core/appointments/notice_marks.h"

#include <string>

#include "core/appointments/booking_context.h"
#include "core/appointments/records.h"
#include "core/identity/member.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

std::string_view kindLabel(std::string_view kind) {
  if (kind == "CONFIRMACION") return "Confirmación";
  if (kind == "RECORDATORIO") return "Recordatorio";
  if (kind == "CANCELACION") return "Cancelación";
  // An unknown kind still gets a word, so the label never has a hole in it; channelLabel does the
  // same.
  return "Aviso";
}

std::string_view channelLabel(std::string_view channel) {
  if (channel == "WHATSAPP") return "WhatsApp";
  if (channel == "SMS") return "SMS";
  if (channel == "MAIL") return "Mail";
  return "otro medio";
}

// Points into the appointment itself, so the result must not outlive it. Null when the field is
// absent or not a list.
const Array* marksOf(const Map& appointment) {
  const Value* marks = appointment.find(kNoticesSentField);
  return marks != nullptr && marks->isArray() ? &marks->asArray() : nullptr;
}

// The presence of `removedAt` decides, whatever its value.
bool isStanding(const Map& mark) { return mark.find("removedAt") == nullptr; }

}  // namespace

bool isNoticeKindName(std::string_view kind) {
  return kind == "CONFIRMACION" || kind == "RECORDATORIO" || kind == "CANCELACION";
}

bool isNoticeChannel(std::string_view channel) {
  return channel == "WHATSAPP" || channel == "SMS" || channel == "MAIL";
}

// Stores kind and channel as given, unchecked; isNoticeKindName and isNoticeChannel are the tests
// for them.
Map noticeMark(std::string_view id, std::string_view kind, std::string_view channel,
               int64_t atMillis, std::string_view byUid, std::string_view byName) {
  return Map{{"id", std::string(id)},
             {"kind", std::string(kind)},
             {"channel", std::string(channel)},
             {"at", Timestamp::fromMillis(static_cast<double>(atMillis))},
             {"byUid", std::string(byUid)},
             {"byName", std::string(byName)}};
}

std::string markId(const Map& mark) {
  if (std::string id = storedText(mark, "id"); !id.empty()) return id;
  // A mark without an id is known by its sending time in milliseconds, or "0" when it has none.
  return std::to_string(timestampField(mark, "at").value_or(0));
}

bool mayRemoveMark(const Map& mark, const identity::Caller& caller) {
  if (caller.role == identity::kRoleAdmin) return true;
  // The empty uid is ruled out first, or a caller without one would match a mark that names no
  // sender.
  return !caller.uid.empty() && storedText(mark, "byUid") == caller.uid;
}

Array labelledMarks(const Map& appointment, const identity::Caller* caller) {
  Array labelled;
  const Array* marks = marksOf(appointment);
  if (marks == nullptr) return labelled;
  for (const Value& entry : *marks) {
    if (!entry.isMap() || !isStanding(entry.asMap())) continue;
    Map mark = entry.asMap();
    mark.set("id", markId(mark));
    // Without a caller no mark is offered as removable.
    mark.set("removable", caller != nullptr && mayRemoveMark(mark, *caller));
    std::string label = "✓ ";
    label += kindLabel(storedText(mark, "kind"));
    label += " por ";
    label += channelLabel(storedText(mark, "channel"));
    // Time and sender are added only when stored, giving "✓ Recordatorio por WhatsApp · 09:30" for
    // a mark without a name.
    if (auto at = timestampField(mark, "at")) label += " · " + locale::clockText(*at);
    if (std::string byName = storedText(mark, "byName"); !byName.empty()) label += " · " + byName;
    mark.set("label", std::move(label));
    labelled.push_back(std::move(mark));
  }
  return labelled;
}

bool hasMarkOfKind(const Map& appointment, std::string_view kind, std::string_view channel) {
  const Array* marks = marksOf(appointment);
  if (marks == nullptr) return false;
  for (const Value& entry : *marks) {
    if (!entry.isMap() || !isStanding(entry.asMap())) continue;
    const Map& mark = entry.asMap();
    if (storedText(mark, "kind") != kind) continue;
    // An empty channel accepts any. On a mismatch the search goes on, as a later mark of this kind
    // may have the channel.
    if (channel.empty() || storedText(mark, "channel") == channel) return true;
  }
  return false;
}

}  // namespace quelvo::appointments
