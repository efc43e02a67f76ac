// Outside links: the addresses the program itself opens outside its window, besides the
// notices of an appointment (appointments/notice_panel.h) and the map of the practice's
// address (appointments/notices.h): the support contact and the maker's downloads page. Pure
// data and functions; thread-safe.
#ifndef QUELVO_CORE_APP_OUTSIDE_LINKS_H_
#define QUELVO_CORE_APP_OUTSIDE_LINKS_H_

#include <string_view>

namespace quelvo::app {

// The support contact of the error card, the suspended screen and the help panel; the page
// shows the same (web/ui/support.ts).
inline constexpr std::string_view kSupportWhatsappUrl = "https://wa.me/5491155550100";
inline constexpr std::string_view kSupportMailUrl = "mailto:soporte@quelvo.com.ar";

// "Página de descargas", as the build set it.
std::string_view downloadsPage();

// True when `url` begins, ignoring case, with "http:", "https:", "mailto:", "tel:", "sms:" or
// "whatsapp:": the only schemes the program hands to the system.
bool isOpenableExternally(std::string_view url);

// False for a "mailto:" address whose fields add recipients or files ("cc", "bcc", "to",
// "attach", anything but "subject" and "body"); true for every other address.
bool isPlainMailto(std::string_view url);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_OUTSIDE_LINKS_H_
