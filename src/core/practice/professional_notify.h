// A professional's notice settings (`notify`: `enabled` and an `email`). No screen edits them
// yet; they travel inside the record the editor saves, so saving tidies them and checks that
// notices could reach the professional. Pure functions; thread-safe.
#ifndef QUELVO_CORE_PRACTICE_PROFESSIONAL_NOTIFY_H_
#define QUELVO_CORE_PRACTICE_PROFESSIONAL_NOTIFY_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/store/value.h"

namespace quelvo::practice {

// Rewrites the record's `notify` as it is stored: with E its e-mail trimmed and lower-cased,
// {enabled, email: E} when notices are on or E is not empty (the e-mail left out when empty),
// and no `notify` at all otherwise. Other keys of the map are dropped.
void tidyNoticeSettings(Map& record);

// For a record, tidied or not (its e-mail is judged trimmed and lower-cased): "El email para
// avisos no es válido" when its e-mail does not look like one, and "Para mandarle avisos, cargá un
// email o creale un usuario" when notices are on, it has no e-mail and neither has its linked user
// (`linkedUserEmail`, empty when it has no user).
std::vector<std::string> validateNoticeSettings(const Map& record,
                                                std::string_view linkedUserEmail);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_PROFESSIONAL_NOTIFY_H_
