/*
 * Shapes the record left when a patient is called in and picks the old records to remove.
 * callRecord shortens the name through calledName and tries its sources for a room in turn, moving
 * on while the text is blank. callsToDrop only names paths; nothing here writes, so the caller has
 * to commit both the new record and the deletions.
 */
#include "core/appointments/calls.h"

#include <algorithm>

#include "core/appointments/booking_context.h"
#include "core/appointments/notices.h"
#include "core/appointments/records.h"
#include "core/appointments/schedule.h"
#include "core/locale/date_format.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

// The UTF-8 bytes of the first character of `text`.
std::string firstCharacter(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  // The lead byte gives the length: É is C3 89, and C3 lies between C0 and E0, so both bytes are
  // kept.
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::string(text.substr(0, std::min(length, text.size())));
}

}  // namespace

std::string calledName(std::string_view storedName) {
  const size_t comma = storedName.find(',');
  if (comma == std::string_view::npos) return locale::trimText(storedName);
  std::string last = locale::trimText(storedName.substr(0, comma));
  const std::string first = locale::trimText(storedName.substr(comma + 1));
  // "Gómez," has nothing after the comma and gives "Gómez", with no initial or full stop.
  if (first.empty()) return last;
  return last + ", " + locale::upperFirst(firstCharacter(first)) + ".";
}

Map callRecord(const Map& appointment, const Map* professional) {
  std::string room = locale::trimText(storedText(appointment, "room"));
  const auto start = timestampField(appointment, "startsAt");
  const auto end = timestampField(appointment, "endsAt");
  if (room.empty() && professional != nullptr && start && end) {
    const auto rule = ruleCovering(readSchedule(professional->find("schedule")), *start, *end);
    if (rule && rule->room) room = locale::trimText(*rule->room);
  }
  if (room.empty()) room = firstLastName(storedText(appointment, "professionalName"));
  return Map{{"name", calledName(storedText(appointment, "patientName"))},
             {"room", room},
             {"at", FieldTransform::serverTimestamp()}};
}

std::vector<std::string> callsToDrop(const std::vector<DocSnapshot>& calls) {
  std::vector<const DocSnapshot*> newestFirst;
  newestFirst.reserve(calls.size());
  for (const DocSnapshot& call : calls) newestFirst.push_back(&call);
  std::sort(newestFirst.begin(), newestFirst.end(), [](const DocSnapshot* a, const DocSnapshot* b) {
    // A call without a Timestamp counts as 0, the oldest, so it is among the first to go.
    const int64_t aAt = timestampField(*a->data, "at").value_or(0);
    const int64_t bAt = timestampField(*b->data, "at").value_or(0);
    return aAt != bAt ? aAt > bAt : a->id() > b->id();
  });
  std::vector<std::string> dropped;
  // Starting at index 11 leaves room for the new call: 12 stored calls drop one, 11 or fewer drop
  // none.
  for (size_t i = kKeptCalls - 1; i < newestFirst.size(); ++i)
    dropped.push_back(newestFirst[i]->path);
  return dropped;
}

}  // namespace quelvo::appointments
