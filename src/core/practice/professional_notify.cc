/*
 * Tidies and checks a professional's notice settings. Both functions read them through settingsOf,
 * so the e-mail that is judged is the one that would be stored, in whichever order they are
 * called.
 */
#include "core/practice/professional_notify.h"

#include "core/locale/typed_text.h"

namespace quelvo::practice {
namespace {

struct NoticeSettings {
  bool enabled = false;
  std::string email;
};

NoticeSettings settingsOf(const Map& record) {
  NoticeSettings settings;
  const Value* notify = record.find("notify");
  if (notify == nullptr || !notify->isMap()) return settings;
  const Value* enabled = notify->asMap().find("enabled");
  // Only a stored true turns notices on; an absent flag or one of another kind leaves them off.
  settings.enabled = enabled != nullptr && enabled->isBool() && enabled->asBool();
  const Value* email = notify->asMap().find("email");
  // Judged and stored the same way, whoever calls: " Ana@X.com " is "ana@x.com" and blanks alone
  // are no e-mail.
  if (email != nullptr && email->isString())
    settings.email = locale::trimLowerText(email->asString());
  return settings;
}

}  // namespace

void tidyNoticeSettings(Map& record) {
  NoticeSettings settings = settingsOf(record);
  std::string email = std::move(settings.email);
  // Notices off and no e-mail is the same as having no settings, so the field goes. With an e-mail
  // it stays, keeping the address while notices are off.
  if (!settings.enabled && email.empty()) {
    record.erase("notify");
    return;
  }
  Map notify{{"enabled", Value(settings.enabled)}};
  if (!email.empty()) notify.appendUnique("email", Value(std::move(email)));
  record.set("notify", Value(std::move(notify)));
}

std::vector<std::string> validateNoticeSettings(const Map& record,
                                                std::string_view linkedUserEmail) {
  const NoticeSettings settings = settingsOf(record);
  std::vector<std::string> messages;
  if (!settings.email.empty() && !locale::looksLikeEmail(settings.email)) {
    messages.push_back("El email para avisos no es válido");
  }
  // The linked user's e-mail is enough to send to, so only lacking both is refused.
  if (settings.enabled && settings.email.empty() && locale::trimText(linkedUserEmail).empty()) {
    messages.push_back("Para mandarle avisos, cargá un email o creale un usuario");
  }
  return messages;
}

}  // namespace quelvo::practice
