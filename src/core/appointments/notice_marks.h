// Notice marks: the record, kept in an appointment's `noticesSent` list, that a notice was sent
// by hand ({id, kind, channel, at, byUid, byName}), and the line that shows it on the notices
// panel and in the afternoon round ("✓ Recordatorio por WhatsApp · 14:32 · Ana Paz"). Marks are
// appended, and a mark taken back stays in the list with who took it back and when
// ({removedAt, removedByUid, removedByName}), so the record of what was said keeps both; only
// marks still standing count. Marks written before they had an id are named by their time in
// milliseconds. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_NOTICE_MARKS_H_
#define QUELVO_CORE_APPOINTMENTS_NOTICE_MARKS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/identity/caller.h"
#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr std::string_view kNoticesSentField = "noticesSent";

// "CONFIRMACION", "RECORDATORIO", "CANCELACION".
bool isNoticeKindName(std::string_view kind);
// "WHATSAPP", "SMS", "MAIL".
bool isNoticeChannel(std::string_view channel);

Map noticeMark(std::string_view id, std::string_view kind, std::string_view channel,
               int64_t atMillis, std::string_view byUid, std::string_view byName);

// The name of a stored mark: its `id`, or its time in milliseconds for a mark without one.
std::string markId(const Map& mark);

// The appointment's marks still standing, oldest first, each with its `id` (markId), its
// `label` and `removable`: whether `caller` may take it back (its author, or Administración;
// false without a caller). Entries that are not maps are skipped.
Array labelledMarks(const Map& appointment, const identity::Caller* caller = nullptr);

// Whether `caller` may take back `mark`: its author or Administración.
bool mayRemoveMark(const Map& mark, const identity::Caller& caller);

// Whether the appointment holds a standing mark of `kind` (and of `channel`, when given).
bool hasMarkOfKind(const Map& appointment, std::string_view kind, std::string_view channel = {});

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_NOTICE_MARKS_H_
