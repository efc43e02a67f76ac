// Rows of the platform commands: each checks the page's arguments, then asks the Platform.
#include <cctype>
#include <string_view>

#include "core/app/commands.h"
#include "core/app/platform.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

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

const std::string& requireText(const Map& args, std::string_view key) {
  const Value* value = args.find(key);
  if (value == nullptr || !value->isString() || value->asString().empty()) {
    throw StoreError("invalid-argument",
                     "El dato \"" + std::string(key) + "\" tiene que ser un texto.");
  }
  return value->asString();
}

// Extensions become part of a dialog's filter pattern, so only plain letters and digits pass.
bool isPlainExtension(const std::string& extension) {
  if (extension.empty() || extension.size() > 16) return false;
  for (unsigned char c : extension) {
    if (!std::isalnum(c)) return false;
  }
  return true;
}

FileFilter requireFilter(const Map& args) {
  const Value* value = args.find("filter");
  const Value* name = value != nullptr && value->isMap() ? value->asMap().find("name") : nullptr;
  const Value* extensions =
      value != nullptr && value->isMap() ? value->asMap().find("extensions") : nullptr;
  FileFilter filter;
  bool valid = name != nullptr && name->isString() && extensions != nullptr &&
               extensions->isArray() && !extensions->asArray().empty();
  if (valid) {
    filter.name = name->asString();
    for (const Value& extension : extensions->asArray()) {
      if (!extension.isString() || !isPlainExtension(extension.asString())) {
        valid = false;
        break;
      }
      filter.extensions.push_back(extension.asString());
    }
  }
  if (!valid) throw StoreError("invalid-argument", "El filtro de archivos no es válido.");
  return filter;
}

Value pathOrNull(const std::optional<std::string>& path) { return path ? Value(*path) : Value(); }

Value dialogSave(CommandContext& context) {
  const std::string& suggestedName = requireText(context.args, "suggestedName");
  FileFilter filter = requireFilter(context.args);
  return pathOrNull(platformOf(context).saveDialog(suggestedName, filter));
}

Value dialogOpen(CommandContext& context) {
  FileFilter filter = requireFilter(context.args);
  return pathOrNull(platformOf(context).openDialog(filter));
}

Value openExternal(CommandContext& context) {
  const std::string& url = requireText(context.args, "url");
  if (!isOpenableExternally(url)) {
    throw StoreError("invalid-argument", "No se puede abrir ese enlace.");
  }
  platformOf(context).openExternal(url);
  return Value();
}

Value revealInFolder(CommandContext& context) {
  const std::string& path = requireText(context.args, "path");
  platformOf(context).revealInFolder(path);
  return Value();
}

Value appVersion(CommandContext& context) { return Value(platformOf(context).appVersion()); }

Value relaunch(CommandContext& context) {
  platformOf(context).relaunch();
  return Value();
}

}  // namespace

bool isOpenableExternally(std::string_view url) {
  for (std::string_view scheme : kOpenableSchemes) {
    if (startsWithIgnoringCase(url, scheme)) return true;
  }
  return false;
}

void addPlatformCommands(CommandTable& table) {
  table.add({"dialog_save", dialogSave});
  table.add({"dialog_open", dialogOpen});
  table.add({"open_external", openExternal});
  table.add({"reveal_in_folder", revealInFolder});
  table.add({"app_version", appVersion});
  table.add({"relaunch", relaunch});
}

}  // namespace quelvo::app
