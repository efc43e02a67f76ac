/*
 * Writes the subject and text of the notices and builds the links that open them in a mail,
 * WhatsApp or SMS application. chooseNotice picks the kind from status and time, and patientNotice
 * sends it to one of two writers, which assemble a list of lines and join them. Empty values drop
 * their piece of a line, or the line itself, so a sparsely filled practice still gets a readable
 * text. The link functions take the finished text and percent-encode it. Nothing here reads the
 * store or keeps state; the current time is passed in.
 */
#include "core/appointments/notices.h"

#include <vector>

#include "core/appointments/records.h"
#include "core/locale/date_format.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

constexpr int64_t kReminderWindowMillis = 48LL * 60 * 60 * 1000;
constexpr std::string_view kWhatsappChat = "https://wa.me/";
constexpr std::string_view kMapSearch = "https://www.google.com/maps/search/?api=1&query=";

// "lunes 2 de marzo a las 09:00".
std::string longStart(int64_t millis) {
  return locale::formatInPractice(millis, locale::kLongDatePattern) + " a las " +
         locale::formatInPractice(millis, locale::kClockPattern);
}

std::string shortStart(int64_t millis) {
  return locale::formatInPractice(millis, locale::kShortStartPattern);
}

// The first word (up to the first space) of the name read first name first.
std::string greetingName(std::string_view storedName) {
  // "Pérez, María José" becomes "María José Pérez" and greets "María". A name with no space is
  // kept whole, because find then answers npos.
  std::string name = firstLastName(storedName);
  return name.substr(0, name.find(' '));
}

// Keeps ASCII digits alone, so a leading "+" goes too: "+12 (3) 45-6" gives "123456".
std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

std::string joinPresent(const std::vector<std::string_view>& parts, std::string_view separator) {
  std::string out;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    // Tests what was written so far rather than the position, so an empty first part leaves no
    // leading separator: a practice with an address and no name shows the address alone.
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// Unlike joinPresent, empty entries are kept: they are the blank lines between paragraphs.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

// Runs of three or more line breaks become two, so blocks stay one empty line apart.
std::string collapseBlankLines(const std::string& text) {
  std::string out;
  size_t run = 0;
  for (char c : text) {
    // The count restarts at any other character. Four breaks between two words leave two, one
    // blank line. Longer runs can come from stored values that bring their own line breaks.
    run = c == '\n' ? run + 1 : 0;
    if (run <= 2) out += c;
  }
  return out;
}

// Both kinds share this layout; the start of the subject and the opening sentence are what differ.
Notice confirmationOrReminder(NoticeKind kind, const PatientNoticeValues& values) {
  const bool confirmation = kind == NoticeKind::kConfirmacion;
  const std::string professional = firstLastName(values.professionalName);
  Notice notice;
  notice.subject = std::string(confirmation ? "Turno confirmado: " : "Recordatorio de turno: ") +
                   shortStart(values.startsAtMillis) + " con " + professional;

  // With everything present this reads "👤 Laura Gómez — Kinesiología (Consulta)"; an empty
  // specialty or type takes its dash or parentheses with it.
  std::string who = "👤 " + professional;
  if (!values.specialty.empty()) who += " — " + values.specialty;
  if (!values.typeName.empty()) who += " (" + values.typeName + ")";
  std::vector<std::string> lines = {
      "Hola " + greetingName(values.patientName) + ":",
      "",
      confirmation ? "Tu turno quedó reservado:" : "Te recordamos tu turno:",
      "",
      "📅 " + locale::upperFirst(longStart(values.startsAtMillis)) + " hs",
      who,
      "📍 " + joinPresent({values.practiceName, values.address}, " — "),
  };
  if (auto link = mapLink(values.address, values.mapsUrl)) lines.push_back("Cómo llegar: " + *link);
  // The blank line goes in together with the sentence, so a practice without a phone does not get
  // two blank lines in a row before its name.
  if (!values.phone.empty()) {
    lines.push_back("");
    lines.push_back("Si no podés venir, avisanos al " + values.phone + ".");
  }
  lines.push_back("");
  lines.push_back(values.practiceName);
  notice.text = collapseBlankLines(joinLines(lines));
  return notice;
}

// Leaves out address and map link, since there is no visit to find the way to, and offers the
// phone for rescheduling when there is one.
Notice cancellation(const PatientNoticeValues& values) {
  const std::string professional = firstLastName(values.professionalName);
  Notice notice;
  notice.subject = "Turno cancelado: " + shortStart(values.startsAtMillis) + " con " + professional;
  std::vector<std::string> lines = {
      "Hola " + greetingName(values.patientName) + ":",
      "",
      "Tu turno del " + longStart(values.startsAtMillis) + " con " + professional +
          " fue cancelado.",
  };
  if (!values.phone.empty()) {
    lines.push_back("Para reprogramarlo, comunicate al " + values.phone + ".");
  }
  lines.push_back("");
  lines.push_back(values.practiceName);
  notice.text = joinLines(lines);
  return notice;
}

}  // namespace

std::string_view noticeKindName(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::kConfirmacion:
      return "CONFIRMACION";
    case NoticeKind::kRecordatorio:
      return "RECORDATORIO";
    case NoticeKind::kCancelacion:
      return "CANCELACION";
  }
  // Reached only by a value outside the enumerators. With no default case, compilers can warn when
  // a new kind is not named above. These names are also what marks store and are compared by.
  return "CONFIRMACION";
}

NoticeKind chooseNotice(std::string_view status, int64_t startsAtMillis, int64_t nowMillis) {
  // Cancellation comes first because it holds whatever the time.
  if (status.starts_with("CANCELADO")) return NoticeKind::kCancelacion;
  // The bound is strict: at exactly 48 hours the confirmation still goes out, at 47:59 the
  // reminder does. A start already past gives a negative difference and so a reminder too.
  if (startsAtMillis - nowMillis < kReminderWindowMillis) return NoticeKind::kRecordatorio;
  return NoticeKind::kConfirmacion;
}

std::string firstLastName(std::string_view storedName) {
  const size_t comma = storedName.find(',');
  if (comma == std::string_view::npos) return std::string(storedName);
  // Anything from a second comma on is dropped. In "Paz, Ana, Lic" the commas are at 3 and 8, so
  // the first name takes 8 - 3 - 1 = 4 characters, " Ana", and the result is "Ana Paz".
  const size_t nextComma = storedName.find(',', comma + 1);
  std::string last = locale::trimText(storedName.substr(0, comma));
  std::string first = locale::trimText(
      storedName.substr(comma + 1, nextComma == std::string_view::npos ? std::string_view::npos
                                                                       : nextComma - comma - 1));
  // "Paz," has nothing to put in front, so the stored text is returned as it is, comma included.
  if (first.empty()) return std::string(storedName);
  return first + " " + last;
}

// Works byte by byte, so a UTF-8 "ñ" becomes "%C3%B1"; a space becomes "%20" and a line break
// "%0A". The kept characters are those of JavaScript's encodeURIComponent.
std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kKept = "-_.!~*'()";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // char may be signed; without the cast, a byte over 127 could be negative and index outside
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool alphanumeric = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                              (byte >= '0' && byte <= '9');
    if (alphanumeric || kKept.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

// A stored link wins and is returned unencoded, as it is already a URL; an address is turned into
// a map search.
std::optional<std::string> mapLink(std::string_view address, std::string_view mapsUrl) {
  if (!mapsUrl.empty()) return std::string(mapsUrl);
  if (!address.empty()) return std::string(kMapSearch) + percentEncode(address);
  return std::nullopt;
}

Notice patientNotice(NoticeKind kind, const PatientNoticeValues& values) {
  if (kind == NoticeKind::kCancelacion) return cancellation(values);
  return confirmationOrReminder(kind, values);
}

Notice waitlistOfferNotice(const PatientNoticeValues& values) {
  const std::string professional = firstLastName(values.professionalName);
  Notice notice;
  // An offer may come without a professional, so here and in the opening line "con" appears only
  // with a name.
  notice.subject = "Turno disponible: " + shortStart(values.startsAtMillis) +
                   (professional.empty() ? std::string() : " con " + professional);
  std::vector<std::string> lines = {
      "Hola " + greetingName(values.patientName) + ":",
      "",
      professional.empty() ? "Se liberó un turno:" : "Se liberó un turno con " + professional + ":",
      "",
      "📅 " + locale::upperFirst(longStart(values.startsAtMillis)) + " hs",
      "",
      "Estabas en nuestra lista de espera. Si te sirve, respondé este mensaje y te lo reservamos.",
      "",
      values.practiceName,
  };
  notice.text = collapseBlankLines(joinLines(lines));
  return notice;
}

Notice professionalNotice(const ProfessionalNoticeValues& values) {
  const std::string patient = firstLastName(values.patientName);
  Notice notice;
  notice.subject = "Turno nuevo: " + shortStart(values.startsAtMillis) + " · " + patient;
  std::string who = "👤 " + patient;
  // Either detail may be missing: a type "Consulta" without an insurer adds " (Consulta)", and
  // with neither there are no parentheses.
  const std::string details = joinPresent({values.typeName, values.insurerName}, " · ");
  if (!details.empty()) who += " (" + details + ")";
  std::vector<std::string> lines = {
      "Hola " + greetingName(values.professionalName) + ":",
      "",
      "Se agregó un turno a tu agenda:",
      "",
      "📅 " + locale::upperFirst(longStart(values.startsAtMillis)) + " hs",
      who,
  };
  if (!values.reason.empty()) lines.push_back("📝 " + values.reason);
  lines.push_back("");
  lines.push_back(values.practiceName);
  notice.text = joinLines(lines);
  return notice;
}

// wa.me takes the international number as bare digits, so `phone` must carry its country code;
// smsLink puts the "+" back before the same digits.
std::string whatsappLink(std::string_view phone, std::string_view text) {
  return std::string(kWhatsappChat) + digitsOf(phone) + "?text=" + percentEncode(text);
}

std::string smsLink(std::string_view phone, std::string_view text) {
  return "sms:+" + digitsOf(phone) + "?&body=" + percentEncode(text);
}

std::string mailLink(std::string_view email, std::string_view subject, std::string_view text) {
  // Each part between "@"s encoded, so a stored "?" or "&" cannot add fields or recipients.
  std::string address;
  for (size_t start = 0;;) {
    const size_t at = email.find('@', start);
    address += percentEncode(email.substr(start, at - start));
    if (at == std::string_view::npos) break;
    address += '@';
    start = at + 1;
  }
  return "mailto:" + address + "?subject=" + percentEncode(subject) +
         "&body=" + percentEncode(text);
}

}  // namespace quelvo::appointments
