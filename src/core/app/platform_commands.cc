// Rows of the platform commands: each checks the page's arguments and who asks, then asks the
// Platform. What leaves the window is decided here, not by the page:
// - a file dialog answers a one-time token for the file chosen (app/file_choices.h), never a
//   path the page could pass on or make up; copies of the database are Administración's;
// - a link opens only when the program built it: a notice of an appointment the caller sees (by
//   appointment and channel), the support contact, the downloads page, the map of the
//   practice's address (of the address being typed, for Administración); signed out, only the
//   support contact;
// - the file manager shows only the backup folder, its copies and the files this run wrote;
// - installing an update and relaunching are Administración's (anyone's on a computer that has
//   no owner yet, as first-run setup is).
#include <cctype>
#include <string_view>

#include "core/app/commands.h"
#include "core/app/file_choices.h"
#include "core/app/outside_links.h"
#include "core/app/platform.h"
#include "core/appointments/notice_panel.h"
#include "core/appointments/notice_round.h"
#include "core/appointments/notices.h"
#include "core/appointments/records.h"
#include "core/base/store_error.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/db/path_text.h"
#include "core/identity/members.h"
#include "core/identity/reach.h"
#include "core/locale/typed_text.h"
#include "core/store/json.h"
#include "core/store/store_refs.h"

namespace quelvo::app {
namespace {

WireType fileFilterShape() {
  return wire::record("FileFilter", {wire::field("name", wire::text()),
                                     wire::field("extensions", wire::listOf(wire::text()))});
}

WireType updateOfferShape() {
  return wire::record("UpdateOffer", {wire::field("version", wire::text()),
                                      wire::optionalField("notes", wire::text())});
}

constexpr char kNotOpenedMessage[] =
    "Esta computadora no pudo abrir el enlace: no encontró un navegador ni un programa que lo "
    "abra.";

namespace fs = std::filesystem;

constexpr char kCannotOpenLink[] = "No se puede abrir ese enlace.";
constexpr char kCopiesAdminOnly[] = "Solo Administración maneja las copias de la base.";

// Handlers reach the desktop through here, so a host without a Platform answers "unavailable"
// instead of dereferencing null.
Platform& platformOf(CommandContext& context) {
  if (context.services.platform == nullptr) {
    throw StoreError("unavailable",
                     "Esta función es de la versión web y no está en la versión de escritorio.");
  }
  return *context.services.platform;
}

// Extensions become part of a dialog's filter pattern, so only plain letters and digits pass.
bool isPlainExtension(const std::string& extension) {
  // An empty extension is refused as well as one over 16 characters; "pdf" passes, while ".pdf"
  // and "*" fail on their first character below.
  if (extension.empty() || extension.size() > 16) return false;
  for (unsigned char c : extension) {
    if (!std::isalnum(c)) return false;
  }
  return true;
}

// {name: text, extensions: [plain extension, …]} with at least one extension; nothing else.
std::optional<FileFilter> parseFilter(const Value& value) {
  // Both lookups give null when the value is not an object, so the single test below covers a
  // wrong type and a missing key before anything is dereferenced. An empty name is still accepted.
  const Value* name = value.isMap() ? value.asMap().find("name") : nullptr;
  const Value* extensions = value.isMap() ? value.asMap().find("extensions") : nullptr;
  if (name == nullptr || !name->isString() || extensions == nullptr || !extensions->isArray() ||
      extensions->asArray().empty()) {
    return std::nullopt;
  }
  FileFilter filter{name->asString(), {}};
  for (const Value& extension : extensions->asArray()) {
    // One bad extension rejects the whole filter instead of being dropped: ["db", "tar.gz"] gives
    // nothing, because of the dot.
    if (!extension.isString() || !isPlainExtension(extension.asString())) return std::nullopt;
    filter.extensions.push_back(extension.asString());
  }
  return filter;
}

constexpr char kBadFilter[] = "El filtro de archivos no es válido.";

struct SaveDialogArgs {
  std::string suggestedName;
  FileFilter filter;
};

struct OpenDialogArgs {
  FileFilter filter;
};

// What to open: a link the program builds (`url`), a notice of an appointment by channel, or
// the map of an address being typed.
struct OpenArgs {
  std::optional<std::string> url;
  std::optional<std::string> appointmentId;
  std::optional<std::string> channel;  // "WHATSAPP", "SMS" or "MAIL"
  std::optional<Map> map;              // {address, mapsUrl}
};

struct PathArgs {
  std::string path;
};

struct VersionArgs {
  std::string version;
};

// The use of a dialog with `filter`, refused for files no command writes or reads, and copies
// of the database for anyone but Administración.
FileUse dialogUse(CommandContext& context, const FileFilter& filter, bool save) {
  const std::optional<FileUse> use = fileUseOf(filter.extensions.front(), save);
  if (!use) throw StoreError("invalid-argument", kBadFilter);
  const bool report = *use == FileUse::kSaveReport || *use == FileUse::kSaveSpreadsheet;
  if (!report && context.caller().role != identity::kRoleAdmin) {
    throw StoreError("permission-denied", kCopiesAdminOnly);
  }
  return *use;
}

Value tokenFor(CommandContext& context, const std::optional<std::string>& chosen, FileUse use) {
  if (!chosen) return Value();
  const fs::path path = withEnding(textToPath(*chosen), use);
  return Value(context.services.fileChoices.keep(path, use, context.now()));
}

Value dialogSave(CommandContext& context, const SaveDialogArgs& args) {
  const FileUse use = dialogUse(context, args.filter, /*save=*/true);
  return tokenFor(context, platformOf(context).saveDialog(args.suggestedName, args.filter), use);
}

Value dialogOpen(CommandContext& context, const OpenDialogArgs& args) {
  const FileUse use = dialogUse(context, args.filter, /*save=*/false);
  return tokenFor(context, platformOf(context).openDialog(args.filter), use);
}

// The member signed in on the page, when there is one active.
std::optional<identity::Caller> signedIn(CommandContext& context) {
  if (!context.services.store) return std::nullopt;
  return identity::activeCaller(*context.services.store, context.page.memberId);
}

// The notice link of `channel` for the appointment, as the notices panel offers it now.
std::string noticeLink(CommandContext& context, const identity::Caller& caller,
                       const std::string& appointmentId, const std::string& channel) {
  static const std::map<std::string, std::string, std::less<>> kLinkOfChannel = {
      {"WHATSAPP", "whatsapp"}, {"SMS", "sms"}, {"MAIL", "mail"}};
  const auto link = kLinkOfChannel.find(channel);
  if (link == kLinkOfChannel.end() || !isDocumentId(appointmentId)) {
    throw StoreError("invalid-argument", kCannotOpenLink);
  }
  Store& store = context.store();
  const DocumentPtr appointment =
      store.get(documentPath(appointments::kAppointments, appointmentId));
  if (appointment == nullptr) {
    throw StoreError("not-found", appointments::kMissingAppointmentMessage);
  }
  if (!identity::Reach::of(store, caller).seesAppointment(*appointment)) {
    throw StoreError("permission-denied", appointments::kNotYourAppointmentMessage);
  }
  const Map notice =
      appointments::noticeForAppointment(StoreRefs(store), *appointment, context.now());
  const Value* url = notice.find("links")->asMap().find(link->second);
  if (url == nullptr || !url->isString()) {
    throw StoreError("failed-precondition", "Ese aviso no se puede mandar por ese medio.");
  }
  return url->asString();
}

// The map link of the stored practice, when it has an address or a map link of its own.
std::optional<std::string> practiceMap(CommandContext& context) {
  if (!context.services.store) return std::nullopt;
  const DocumentPtr practice = context.services.store->get(appointments::kPracticePath);
  if (practice == nullptr) return std::nullopt;
  return appointments::mapLink(locale::trimText(appointments::storedText(*practice, "address")),
                               locale::trimText(appointments::storedText(*practice, "mapsUrl")));
}

// The address to open for the page's request, or the refusal.
std::string linkToOpen(CommandContext& context, const OpenArgs& args) {
  const std::optional<identity::Caller> caller = signedIn(context);
  if (args.appointmentId || args.channel) {
    if (!caller) throw StoreError("permission-denied", kSignInMessage);
    return noticeLink(context, *caller, args.appointmentId.value_or(""), args.channel.value_or(""));
  }
  if (args.map) {
    // The settings screen tries the link being typed before it is saved.
    if (!caller || caller->role != identity::kRoleAdmin) {
      throw StoreError("invalid-argument", kCannotOpenLink);
    }
    const std::string mapsUrl = locale::trimText(appointments::storedText(*args.map, "mapsUrl"));
    if (!mapsUrl.empty() && !mapsUrl.starts_with("https://")) {
      throw StoreError("invalid-argument", kCannotOpenLink);
    }
    std::optional<std::string> link = appointments::mapLink(
        locale::trimText(appointments::storedText(*args.map, "address")), mapsUrl);
    if (!link) throw StoreError("invalid-argument", kCannotOpenLink);
    return *link;
  }
  std::string url = args.url.value_or("");
  if (url == kSupportWhatsappUrl || url == kSupportMailUrl) return url;
  if (caller) {
    if (url == downloadsPage()) return url;
    if (std::optional<std::string> map = practiceMap(context); map && url == *map) return url;
  }
  throw StoreError("invalid-argument", kCannotOpenLink);
}

Value openExternal(CommandContext& context, const OpenArgs& args) {
  const std::string url = linkToOpen(context, args);
  if (!isOpenableExternally(url) || !isPlainMailto(url)) {
    throw StoreError("invalid-argument", kCannotOpenLink);
  }
  // A notice counts as sent only once it opened: the page marks it after this answers.
  if (!platformOf(context).openExternal(url)) {
    throw StoreError("unavailable", kNotOpenedMessage);
  }
  return Value();
}

// The backup folder, the copies in it, and what this run wrote through a dialog's token.
bool isProgramsFile(CommandContext& context, const fs::path& path) {
  if (context.services.fileChoices.wasWritten(path)) return true;
  if (context.services.db == nullptr) return false;
  const LocalDb& db = *context.services.db;
  if (isBackupsFolder(db, path)) return true;
  if (!isInBackupsFolder(db, path)) return false;
  for (const BackupEntry& entry : listBackups(db.backupsDir())) {
    if (textToPath(entry.name) == path.filename()) return true;
  }
  return false;
}

Value revealInFolder(CommandContext& context, const PathArgs& args) {
  const fs::path path = textToPath(args.path);
  if (!isProgramsFile(context, path)) {
    throw StoreError("permission-denied", "Solo se muestran los archivos que guardó Quelvo.");
  }
  platformOf(context).revealInFolder(args.path);
  return Value();
}

Value appVersion(CommandContext& context, const NoArgs&) {
  return Value(platformOf(context).appVersion());
}

// Administración, or anyone before the computer has an owner (the first-run screens).
void requireAdministration(CommandContext& context, const char* refusal) {
  if (!context.services.store) throw StoreError("permission-denied", refusal);
  const Store& store = context.store();
  if (!identity::hasOwner(store)) return;
  const std::optional<identity::Caller> caller = signedIn(context);
  if (!caller) throw StoreError("permission-denied", kSignInMessage);
  if (caller->role != identity::kRoleAdmin) throw StoreError("permission-denied", refusal);
}

Value relaunch(CommandContext& context, const NoArgs&) {
  requireAdministration(context, "Solo Administración reinicia el programa.");
  platformOf(context).relaunch();
  return Value();
}

Value updateCheck(CommandContext& context, const NoArgs&) {
  std::optional<AvailableUpdate> update = platformOf(context).checkForUpdate();
  if (!update) return Value(nullptr);
  Map offer{{"version", Value(update->version)}};
  // Without notes the key is left out, not sent as null.
  if (update->notes) offer.appendUnique("notes", Value(*update->notes));
  return Value(std::move(offer));
}

// The download's progress goes to the page that asked, as {"type": "updateProgress",
// "percent": n}; when the command answers, the new version is installed and the page asks to
// relaunch. The version is the one the page shows, so a later check cannot change what installs.
Value updateInstall(CommandContext& context, const VersionArgs& args) {
  requireAdministration(context, "Solo Administración instala las actualizaciones.");
  identity::PageSession& page = context.page;
  platformOf(context).installUpdate(args.version, [&page](int percent) {
    page.send(
        encodeValue(Value(Map{{"type", Value("updateProgress")}, {"percent", Value(percent)}})));
  });
  return Value(nullptr);
}

// The waiting room's screen in a second window, for the computer whose screen the patients see.
Value openCallScreen(CommandContext& context, const NoArgs&) {
  if (!context.services.openCallScreen) {
    throw StoreError("unavailable", "Esta computadora no puede abrir la pantalla de la sala.");
  }
  context.services.openCallScreen();
  return Value();
}

}  // namespace

void addPlatformCommands(CommandTable& table) {
  table.add(Row<SaveDialogArgs>{
      .name = "dialog_save",
      .result = wire::nullable(wire::text()),
      .access = Access::member(),
      .args = {Arg<SaveDialogArgs>("suggestedName", &SaveDialogArgs::suggestedName).nonEmpty(),
               Arg<SaveDialogArgs>("filter", &SaveDialogArgs::filter, ArgKind::kObject, parseFilter)
                   .shape(fileFilterShape())
                   .refusal(kBadFilter)},
      .run = dialogSave,
  });
  table.add(Row<OpenDialogArgs>{
      .name = "dialog_open",
      .result = wire::nullable(wire::text()),
      .access = Access::member(),
      .args = {Arg<OpenDialogArgs>("filter", &OpenDialogArgs::filter, ArgKind::kObject, parseFilter)
                   .shape(fileFilterShape())
                   .refusal(kBadFilter)},
      .run = dialogOpen,
  });
  // Signed out too: the error card and the suspended screen offer the support contact.
  table.add(Row<OpenArgs>{
      .name = "open_external",
      .result = wire::null(),
      .access = Access::anyone(),
      .args = {Arg<OpenArgs>("url", &OpenArgs::url).nonEmpty(),
               {"appointmentId", &OpenArgs::appointmentId},
               {"channel", &OpenArgs::channel},
               Arg<OpenArgs>("map", &OpenArgs::map)
                   .shape(wire::record({wire::field("address", wire::text()),
                                        wire::field("mapsUrl", wire::text())}))},
      .run = openExternal,
  });
  table.add(Row<PathArgs>{
      .name = "reveal_in_folder",
      .result = wire::null(),
      .access = Access::member(),
      .args = {Arg<PathArgs>("path", &PathArgs::path).nonEmpty()},
      .run = revealInFolder,
  });
  table.add(Row<NoArgs>{
      .name = "open_call_screen",
      .result = wire::null(),
      .access = Access::member(),
      .run = openCallScreen,
  });
  table.add(Row<NoArgs>{
      .name = "app_version",
      .result = wire::text(),
      .access = Access::anyone(),
      .run = appVersion,
  });
  table.add(Row<NoArgs>{
      .name = "relaunch",
      .result = wire::null(),
      .access = Access::anyone(),
      .run = relaunch,
  });
  // The update banner may offer a new version before anyone signs in.
  table.add(Row<NoArgs>{
      .name = "update_check",
      .result = wire::nullable(updateOfferShape()),
      .access = Access::anyone(),
      .run = updateCheck,
  });
  table.add(Row<VersionArgs>{
      .name = "update_install",
      .result = wire::null(),
      .access = Access::anyone(),
      .args = {Arg<VersionArgs>("version", &VersionArgs::version).nonEmpty()},
      .run = updateInstall,
  });
}

}  // namespace quelvo::app
