// The notices panel: for one appointment, the notice that fits it now with the links the panel
// offers (mail with the patient's current e-mail; WhatsApp and SMS with the phone copied into
// the appointment at booking); and the sample confirmation the practice settings screen shows
// as its fields are typed. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_
#define QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_

#include <cstdint>

#include "core/store/server_db.h"

namespace quelvo::appointments {

// Request {appointmentId}. Answers {kind, subject, text, links: {mail?, whatsapp?, sms?}}.
Value appointmentNotice(const ServerDb& db, const Map& request, int64_t nowMillis);

// Request {name, address, mapsUrl, phone} as typed in the settings form. Answers the
// confirmation for a sample patient and professional three days from now, {subject, text,
// mapLink (null when none)}.
Value sampleNotice(const Map& request, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_
