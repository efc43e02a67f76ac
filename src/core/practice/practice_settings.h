// Practice settings: what the "Consultorio y avisos" screen saves into the practice document,
// the data patients see in every notice and the way of working. The screen has controls for
// the practice's name, phone, e-mail, address, map link and working alone; the notice settings
// it has no controls for are carried from the document as the screen read it and written back
// as they were, with the defaults below for a document that lacks them. The practice document
// is changed field by field, never replaced. Single-threaded, like the Store.
#ifndef QUELVO_CORE_PRACTICE_PRACTICE_SETTINGS_H_
#define QUELVO_CORE_PRACTICE_PRACTICE_SETTINGS_H_

#include <optional>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::practice {

inline constexpr char kPracticeNameShortMessage[] = "Falta el nombre del consultorio";
inline constexpr char kBadEmailMessage[] = "El email no es válido";
inline constexpr char kMapLinkMessage[] = "El link de Google Maps tiene que empezar con https://";
inline constexpr char kReminderHoursMessage[] = "El recordatorio va entre 1 y 168 horas antes";
inline constexpr char kDailyHourMessage[] = "La hora del resumen va de 0 a 23";
inline constexpr char kConfirmationHoursMessage[] =
    "La confirmación se pide entre 0 y 168 horas antes (0: no se pide)";
inline constexpr char kNoPracticeMessage[] = "No se encontró el consultorio.";
inline constexpr char kIdleMinutesMessage[] =
    "El cierre de la sesión va entre 1 y 480 minutos sin uso";

// "Cerrar la sesión tras … minutos sin uso" (settings.idleSignOutMinutes): whole minutes from 1
// to 480, 30 when the practice has not set it.
inline constexpr int kDefaultIdleSignOutMinutes = 30;
inline constexpr int kMaxIdleSignOutMinutes = 480;

// The form as typed, with the `settings` map of the practice document as the screen read it
// when it filled the form (absent when the document had none).
struct PracticeSettingsForm {
  std::string name;
  std::string address;
  std::string mapsUrl;
  std::string phone;
  std::string email;
  bool soloProfesional = false;
  // Left out: the value as read (or the default).
  std::optional<double> idleSignOutMinutes;
  // "Pedir confirmación hasta … horas antes" as typed; blank is 0 (not asked). Left out: the
  // stored value is kept.
  std::optional<std::string> confirmationHours;
  std::optional<Map> settingsAsRead;
};

// The form with every carried value taken from the settings as read. A flag is false only when
// stored false; hours absent take their defaults; hours stored as something other than a number
// are kept as nothing, which the checks refuse.
struct PracticeSettings {
  std::string name;
  std::string address;
  std::string mapsUrl;
  std::string phone;
  std::string email;
  bool emailConfirmation = true;
  bool emailReminder = true;
  bool whatsappReminder = true;
  std::optional<double> reminderHoursBefore = 24;
  bool professionalNotifyEnabled = true;
  bool dailySummary = true;
  std::optional<double> dailySummaryHour = 7;
  bool soloProfesional = false;
  std::optional<double> idleSignOutMinutes = kDefaultIdleSignOutMinutes;
  // Hours before the start after which an appointment still unanswered shows as unconfirmed;
  // 0 never. Nothing when typed as something other than a whole number. Checked and written
  // only when the form sent it.
  bool confirmationTyped = false;
  std::optional<double> confirmationHoursBefore = 0;
};

PracticeSettings settingsFromForm(const PracticeSettingsForm& form);

// What is wrong, in order: a trimmed name shorter than 2 characters; an e-mail that is not empty
// and, trimmed, is not "x@y.z" (each part one or more characters other than blanks and "@");
// a map link that is not empty and, trimmed, does not begin with "https://"; reminder hours
// outside 1 to 168; a daily summary hour that is not a whole number from 0 to 23; minutes without
// use before the session closes that are not a whole number from 1 to 480; confirmation hours
// typed that are not a whole number from 0 to 168.
std::vector<std::string> validatePracticeSettings(const PracticeSettings& settings);

// Validates and, without messages, writes one update of orgs/local: name, address, mapsUrl and
// phone trimmed, email trimmed and lower-cased, settings.reminderHoursBefore rounded to a whole
// hour, settings.notify and settings.professionalNotify as new maps, settings.soloProfesional,
// and settings.idleSignOutMinutes once it is not the default or was stored before.
// Answers the messages (empty once written). A missing practice document is refused with
// StoreError("not-found", kNoPracticeMessage).
std::vector<std::string> savePracticeSettings(Store& store, const PracticeSettingsForm& form);

// The practice's minutes without use before a session closes: its setting when it is a whole
// number from 1 to 480, kDefaultIdleSignOutMinutes otherwise (no practice, never set).
int idleSignOutMinutes(const Store& store);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_PRACTICE_SETTINGS_H_
