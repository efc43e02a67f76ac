// Rows of the platform commands: each checks the page's arguments, then asks the Platform.
#include <cctype>
#include <string_view>

#include "core/app/commands.h"
#include "core/app/platform.h"
#include "core/store/json.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

constexpr char kNotOpenedMessage[] =
    "Esta computadora no pudo abrir el enlace: no encontró un navegador ni un programa que lo "
    "abra.";

constexpr std::string_view kOpenableSchemes[] = {
    "http:", "https:", "mailto:", "tel:", "sms:", "whatsapp:"};

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

Platform& platformOf(CommandContext& context) {
  if (context.services.platform == nullptr) {
    throw StoreError("unavailable",
                     "Esta función es de la versión web y no está en la versión de escritorio.");
  }
  return *context.services.platform;
}

// Extensions become part of a dialog's filter pattern, so only plain letters and digits pass.
bool isPlainExtension(const std::string& extension) {
  if (extension.empty() || extension.size() > 16) return false;
  for (unsigned char c : extension) {
    if (!std::isalnum(c)) return false;
  }
  return true;
}

// {name: text, extensions: [plain extension, …]} with at least one extension; nothing else.
std::optional<FileFilter> parseFilter(const Value& value) {
  const Value* name = value.isMap() ? value.asMap().find("name") : nullptr;
  const Value* extensions = value.isMap() ? value.asMap().find("extensions") : nullptr;
  if (name == nullptr || !name->isString() || extensions == nullptr || !extensions->isArray() ||
      extensions->asArray().empty()) {
    return std::nullopt;
  }
  FileFilter filter{name->asString(), {}};
  for (const Value& extension : extensions->asArray()) {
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

struct UrlArgs {
  std::string url;
};

struct PathArgs {
  std::string path;
};

struct VersionArgs {
  std::string version;
};

Value pathOrNull(const std::optional<std::string>& path) { return path ? Value(*path) : Value(); }

Value dialogSave(CommandContext& context, const SaveDialogArgs& args) {
  return pathOrNull(platformOf(context).saveDialog(args.suggestedName, args.filter));
}

Value dialogOpen(CommandContext& context, const OpenDialogArgs& args) {
  return pathOrNull(platformOf(context).openDialog(args.filter));
}

Value openExternal(CommandContext& context, const UrlArgs& args) {
  if (!isOpenableExternally(args.url)) {
    throw StoreError("invalid-argument", "No se puede abrir ese enlace.");
  }
  // A notice counts as sent only once it opened: the page marks it after this answers.
  if (!platformOf(context).openExternal(args.url)) {
    throw StoreError("unavailable", kNotOpenedMessage);
  }
  return Value();
}

Value revealInFolder(CommandContext& context, const PathArgs& args) {
  platformOf(context).revealInFolder(args.path);
  return Value();
}

Value appVersion(CommandContext& context, const NoArgs&) {
  return Value(platformOf(context).appVersion());
}

Value relaunch(CommandContext& context, const NoArgs&) {
  platformOf(context).relaunch();
  return Value();
}

Value updateCheck(CommandContext& context, const NoArgs&) {
  std::optional<AvailableUpdate> update = platformOf(context).checkForUpdate();
  if (!update) return Value(nullptr);
  Map offer{{"version", Value(update->version)}};
  if (update->notes) offer.appendUnique("notes", Value(*update->notes));
  return Value(std::move(offer));
}

// The download's progress goes to the page that asked, as {"type": "updateProgress",
// "percent": n}; when the command answers, the new version is installed and the page asks to
// relaunch. The version is the one the page shows, so a later check cannot change what installs.
Value updateInstall(CommandContext& context, const VersionArgs& args) {
  identity::PageSession& page = context.page;
  platformOf(context).installUpdate(args.version, [&page](int percent) {
    page.send(
        encodeValue(Value(Map{{"type", Value("updateProgress")}, {"percent", Value(percent)}})));
  });
  return Value(nullptr);
}

}  // namespace

bool isOpenableExternally(std::string_view url) {
  for (std::string_view scheme : kOpenableSchemes) {
    if (startsWithIgnoringCase(url, scheme)) return true;
  }
  return false;
}

void addPlatformCommands(CommandTable& table) {
  table.add(Row<SaveDialogArgs>{
      .name = "dialog_save",
      .access = Access::anyone(),
      .args = {Arg<SaveDialogArgs>("suggestedName", &SaveDialogArgs::suggestedName).nonEmpty(),
               Arg<SaveDialogArgs>("filter", &SaveDialogArgs::filter, ArgKind::kObject, parseFilter)
                   .refusal(kBadFilter)},
      .run = dialogSave,
  });
  table.add(Row<OpenDialogArgs>{
      .name = "dialog_open",
      .access = Access::anyone(),
      .args = {Arg<OpenDialogArgs>("filter", &OpenDialogArgs::filter, ArgKind::kObject, parseFilter)
                   .refusal(kBadFilter)},
      .run = dialogOpen,
  });
  table.add(Row<UrlArgs>{
      .name = "open_external",
      .access = Access::anyone(),
      .args = {Arg<UrlArgs>("url", &UrlArgs::url).nonEmpty()},
      .run = openExternal,
  });
  table.add(Row<PathArgs>{
      .name = "reveal_in_folder",
      .access = Access::anyone(),
      .args = {Arg<PathArgs>("path", &PathArgs::path).nonEmpty()},
      .run = revealInFolder,
  });
  table.add(Row<NoArgs>{
      .name = "app_version",
      .access = Access::anyone(),
      .run = appVersion,
  });
  table.add(Row<NoArgs>{
      .name = "relaunch",
      .access = Access::anyone(),
      .run = relaunch,
  });
  // The update banner may offer a new version before anyone signs in.
  table.add(Row<NoArgs>{
      .name = "update_check",
      .access = Access::anyone(),
      .run = updateCheck,
  });
  table.add(Row<VersionArgs>{
      .name = "update_install",
      .access = Access::anyone(),
      .args = {Arg<VersionArgs>("version", &VersionArgs::version).nonEmpty()},
      .run = updateInstall,
  });
}

}  // namespace quelvo::app
