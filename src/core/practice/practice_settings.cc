/*
 * Merges the typed practice form with the settings the screen read earlier, checks the result, and
 * writes it as one update of the practice document. settingsFromForm fills in what the form does
 * not carry, validatePracticeSettings judges the merged values, and savePracticeSettings
 * dereferences the optional hours only after that judgment. Stored hours of the wrong kind travel
 * as nullopt so that the checks can see them. Idle minutes also have a separate reader, which uses
 * the same range test as the save but falls back to the default instead of refusing.
 */
#include "core/practice/practice_settings.h"

#include <cmath>

#include "core/base/store_error.h"
#include "core/locale/typed_text.h"
#include "core/practice/collections.h"

namespace quelvo::practice {
namespace {

constexpr std::string_view kSecureScheme = "https://";

// A missing settings map, a missing key and a value of another kind all give nullptr, which flagIn
// and hoursIn read as "use the defaults". The pointer leads into the caller's map and is valid
// only while that lives.
const Map* mapIn(const std::optional<Map>& map, std::string_view key) {
  if (!map) return nullptr;
  const Value* value = map->find(key);
  return value != nullptr && value->isMap() ? &value->asMap() : nullptr;
}

// Only a stored false turns a flag off.
bool flagIn(const Map* map, std::string_view key) {
  if (map == nullptr) return true;
  const Value* value = map->find(key);
  return value == nullptr || !value->isBool() || value->asBool();
}

// Absent (or null) takes the default; a number is kept; anything else is nothing.
std::optional<double> hoursIn(const Map* map, std::string_view key, double fallback) {
  const Value* value = map == nullptr ? nullptr : map->find(key);
  if (value == nullptr || value->isNull()) return fallback;
  if (value->isNumber()) return value->asNumber();
  return std::nullopt;
}

// 23.5 gives 24 and 23.4 gives 23; a value already checked to lie in 1 to 168 stays in that range.
double roundHalfUp(double value) { return std::floor(value + 0.5); }

// A whole number of hours as typed (blank is 0); nothing for anything else.
std::optional<double> typedHours(const std::string& typed) {
  const std::string trimmed = locale::trimText(typed);
  if (trimmed.empty()) return 0;
  // Three digits at most keep std::stod from overflowing or throwing. "200" passes here and is
  // left to the range check, while "-1", "1.5" and "0012" give nullopt.
  if (trimmed.size() > 3 || trimmed.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stod(trimmed);
}

}  // namespace

PracticeSettings settingsFromForm(const PracticeSettingsForm& form) {
  PracticeSettings settings;
  settings.name = form.name;
  settings.address = form.address;
  settings.mapsUrl = form.mapsUrl;
  settings.phone = form.phone;
  settings.email = form.email;
  settings.soloProfesional = form.soloProfesional;
  const Map* read = form.settingsAsRead ? &*form.settingsAsRead : nullptr;
  const Map* notify = mapIn(form.settingsAsRead, "notify");
  settings.emailConfirmation = flagIn(notify, "emailConfirmation");
  settings.emailReminder = flagIn(notify, "emailReminder");
  settings.whatsappReminder = flagIn(notify, "whatsappReminder");
  settings.reminderHoursBefore = hoursIn(read, "reminderHoursBefore", 24);
  const Map* professionalNotify = mapIn(form.settingsAsRead, "professionalNotify");
  settings.professionalNotifyEnabled = flagIn(professionalNotify, "enabled");
  settings.dailySummary = flagIn(professionalNotify, "daily");
  settings.dailySummaryHour = hoursIn(professionalNotify, "dailyHour", 7);
  // The form wins, then the value as read, then 30: with nothing in the form, a stored 45 stays
  // 45, and a stored text gives nullopt, which is refused later.
  settings.idleSignOutMinutes =
      form.idleSignOutMinutes ? form.idleSignOutMinutes
                              : hoursIn(read, "idleSignOutMinutes", kDefaultIdleSignOutMinutes);
  // Remembers whether the hours were sent, since afterwards a typed and a carried value look
  // alike; the checks and the save both depend on it.
  settings.confirmationTyped = form.confirmationHours.has_value();
  settings.confirmationHoursBefore = form.confirmationHours
                                         ? typedHours(*form.confirmationHours)
                                         : hoursIn(read, "confirmationHoursBefore", 0);
  return settings;
}

namespace {

bool isIdleMinutes(const std::optional<double>& minutes) {
  return minutes && *minutes >= 1 && *minutes <= kMaxIdleSignOutMinutes &&
         std::floor(*minutes) == *minutes;
}

}  // namespace

std::vector<std::string> validatePracticeSettings(const PracticeSettings& settings) {
  std::vector<std::string> messages;
  if (locale::textLength(locale::trimText(settings.name)) < 2) {
    messages.emplace_back(kPracticeNameShortMessage);
  }
  if (!settings.email.empty() && !locale::looksLikeEmail(locale::trimText(settings.email))) {
    messages.emplace_back(kBadEmailMessage);
  }
  if (!settings.mapsUrl.empty() && !locale::trimText(settings.mapsUrl).starts_with(kSecureScheme)) {
    messages.emplace_back(kMapLinkMessage);
  }
  const std::optional<double>& hours = settings.reminderHoursBefore;
  // There is no whole-number test here, as the save rounds: 5.5 passes and is stored as 6.
  if (!hours || *hours < 1 || *hours > 168) messages.emplace_back(kReminderHoursMessage);
  const std::optional<double>& hour = settings.dailySummaryHour;
  if (!hour || *hour < 0 || *hour > 23 || std::floor(*hour) != *hour) {
    messages.emplace_back(kDailyHourMessage);
  }
  if (!isIdleMinutes(settings.idleSignOutMinutes)) messages.emplace_back(kIdleMinutesMessage);
  const std::optional<double>& confirmation = settings.confirmationHoursBefore;
  if (settings.confirmationTyped && (!confirmation || *confirmation < 0 || *confirmation > 168 ||
                                     std::floor(*confirmation) != *confirmation)) {
    messages.emplace_back(kConfirmationHoursMessage);
  }
  return messages;
}

std::vector<std::string> savePracticeSettings(Store& store, const PracticeSettingsForm& form) {
  if (store.get(kPracticePath) == nullptr) throw StoreError("not-found", kNoPracticeMessage);
  const PracticeSettings settings = settingsFromForm(form);
  std::vector<std::string> messages = validatePracticeSettings(settings);
  // From here on the reminder, summary and idle values are known to hold a number, so they are
  // dereferenced unguarded below. Confirmation hours have that guarantee only when typed.
  if (!messages.empty()) return messages;

  Map notify{{"emailConfirmation", Value(settings.emailConfirmation)},
             {"emailReminder", Value(settings.emailReminder)},
             {"whatsappReminder", Value(settings.whatsappReminder)}};
  Map professionalNotify{{"enabled", Value(settings.professionalNotifyEnabled)},
                         {"daily", Value(settings.dailySummary)},
                         {"dailyHour", Value(*settings.dailySummaryHour)}};
  Map fields{{"name", Value(locale::trimText(settings.name))},
             {"address", Value(locale::trimText(settings.address))},
             {"mapsUrl", Value(locale::trimText(settings.mapsUrl))},
             {"phone", Value(locale::trimText(settings.phone))},
             {"email", Value(locale::trimLowerText(settings.email))},
             {"settings.reminderHoursBefore", Value(roundHalfUp(*settings.reminderHoursBefore))},
             {"settings.notify", Value(std::move(notify))},
             {"settings.professionalNotify", Value(std::move(professionalNotify))},
             {"settings.soloProfesional", Value(settings.soloProfesional)}};
  // A practice that never changed the time keeps its document as it was: the default is read
  // from the field's absence.
  const bool storedBefore =
      form.settingsAsRead && form.settingsAsRead->contains("idleSignOutMinutes");
  // Choosing 30 over a stored 45 must be written, or 45 would remain; choosing 30 with nothing
  // stored writes nothing.
  if (storedBefore || *settings.idleSignOutMinutes != kDefaultIdleSignOutMinutes) {
    fields.set("settings.idleSignOutMinutes", Value(*settings.idleSignOutMinutes));
  }
  // Not asked for and never set: the document stays as it was, the absence reading as 0.
  const bool confirmationStored =
      form.settingsAsRead && form.settingsAsRead->contains("confirmationHoursBefore");
  // Testing the typed flag first matters: carried hours may be nullopt, unchecked, and must not be
  // dereferenced. A typed 0 over a stored 24 is written; a typed 0 with nothing stored is not.
  if (settings.confirmationTyped &&
      (confirmationStored || *settings.confirmationHoursBefore != 0)) {
    fields.set("settings.confirmationHoursBefore", Value(*settings.confirmationHoursBefore));
  }
  store.commit({Write::updateFields(std::string(kPracticePath), fields)});
  return {};
}

int idleSignOutMinutes(const Store& store) {
  const DocumentPtr practice = store.get(kPracticePath);
  const Value* settings = practice != nullptr ? practice->find("settings") : nullptr;
  const Value* minutes = settings != nullptr && settings->isMap()
                             ? settings->asMap().find("idleSignOutMinutes")
                             : nullptr;
  if (minutes == nullptr || !minutes->isNumber()) return kDefaultIdleSignOutMinutes;
  const std::optional<double> stored = minutes->asNumber();
  // A stored 45 is used; 0, 481 or 7.5 gives 30. The cast loses nothing because the test admits
  // whole numbers only.
  return isIdleMinutes(stored) ? static_cast<int>(*stored) : kDefaultIdleSignOutMinutes;
}

}  // namespace quelvo::practice
