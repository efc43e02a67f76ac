// Notice marks: the record, kept in an appointment's `noticesSent` list, that a notice was sent
// by hand ({kind, channel, at, byUid, byName}), and the line that shows it on the notices panel
// and in the afternoon round ("✓ Recordatorio por WhatsApp · 14:32 · Ana Paz"). Marks are only
// ever appended. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_NOTICE_MARKS_H_
#define QUELVO_CORE_APPOINTMENTS_NOTICE_MARKS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr std::string_view kNoticesSentField = "noticesSent";

// "CONFIRMACION", "RECORDATORIO", "CANCELACION".
bool isNoticeKindName(std::string_view kind);
// "WHATSAPP", "SMS", "MAIL".
bool isNoticeChannel(std::string_view channel);

Map noticeMark(std::string_view kind, std::string_view channel, int64_t atMillis,
               std::string_view byUid, std::string_view byName);

// The appointment's marks, oldest first, each with its `label` added; entries that are not
// maps are skipped.
Array labelledMarks(const Map& appointment);

// Whether the appointment holds a mark of `kind`.
bool hasMarkOfKind(const Map& appointment, std::string_view kind);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_NOTICE_MARKS_H_
