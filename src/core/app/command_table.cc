#include "core/app/command_table.h"

#include <iostream>
#include <stdexcept>

#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
#include "core/base/store_error.h"
#include "core/store/json.h"
#include "core/store/store.h"

namespace quelvo::app {
namespace {

Map parseArguments(std::string_view argsJson) {
  // Measured before decoding, so an oversized text costs no parsing.
  if (argsJson.size() > CommandTable::kMaxArgumentBytes) {
    throw StoreError("invalid-argument", "Los datos enviados son demasiado grandes.");
  }
  // Blank text, like a JSON null below, counts as an empty map, so a command without arguments
  // needs no "{}".
  if (argsJson.find_first_not_of(" \t\r\n") == std::string_view::npos) return Map();
  Value args;
  try {
    args = decodeValue(argsJson);
  } catch (const StoreError&) {
    // The decoder's own error is replaced, so broken JSON and valid JSON that is not an object
    // read the same to the page.
    throw StoreError("invalid-argument", "Los datos enviados no son un objeto JSON.");
  }
  if (args.isNull()) return Map();
  if (!args.isMap()) {
    throw StoreError("invalid-argument", "Los datos enviados no son un objeto JSON.");
  }
  return std::move(args.asMap());
}

// Characters (code points) of UTF-8 text.
size_t characters(std::string_view text) {
  size_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

// The bound of a text sent under `key`: the few fields that are long by nature get more.
size_t textBound(std::string_view key) {
  static constexpr std::string_view kLongFields[] = {"address", "reason", "cancelReason",
                                                     "plans",   "notes",  "mapsUrl"};
  for (std::string_view longField : kLongFields) {
    if (key == longField) return CommandTable::kMaxLongTextCharacters;
  }
  return CommandTable::kMaxTextCharacters;
}

// Refuses any text of the arguments, at any depth (keys of maps too), longer than its bound,
// naming it by the keys that lead to it.
void checkTextLengths(const Value& value, const std::string& path, std::string_view key) {
  if (value.isString()) {
    const size_t bound = textBound(key);
    if (characters(value.asString()) > bound) {
      throw StoreError("invalid-argument", "El dato \"" + path + "\" es demasiado largo: hasta " +
                                               std::to_string(bound) + " caracteres.");
    }
  } else if (value.isArray()) {
    for (const Value& item : value.asArray()) checkTextLengths(item, path, key);
  } else if (value.isMap()) {
    for (const auto& [name, item] : value.asMap()) {
      const std::string inner = path.empty() ? std::string(name) : path + "." + std::string(name);
      checkTextLengths(Value(std::string(name)), inner, "");
      checkTextLengths(item, inner, name);
    }
  }
}

}  // namespace

std::string_view Access::name() const {
  switch (level_) {
    case Level::kAnyone:
      return "anyone";
    case Level::kMember:
      return "member";
    case Level::kAdmin:
      return "admin";
  }
  return "admin";
}

// Empty for rows open to anyone, since checkAccess returns nothing for them; asking here is then a
// mistake in the row, hence logic_error.
const identity::Caller& CommandContext::caller() const {
  if (!caller_) throw std::logic_error("este comando no pide quién llama");
  return *caller_;
}

Store& CommandContext::store() const {
  if (!services.store) {
    throw StoreError("failed-precondition", "Los datos todavía no están abiertos.");
  }
  return *services.store;
}

// The clock is read once per context, so every time a command takes from here agrees.
int64_t CommandContext::now() {
  if (!now_) now_ = services.clock->nowMillis();
  return *now_;
}

// The boot row, open to anyone with an optional text uid, gives "boot anyone uid:text?".
std::string describeRow(const RowInfo& row) {
  std::string line = row.name;
  line += ' ';
  line += row.access.name();
  for (const ArgInfo& arg : row.args) {
    line += ' ';
    line += arg.name;
    line += ':';
    line += kindName(arg.kind);
    if (!arg.required) line += '?';
  }
  return line;
}

std::string okReply(const Value& result) {
  std::string out = "{\"ok\":";
  appendEncoded(result, out);
  out += '}';
  return out;
}

std::string errorReply(const std::string& message) {
  return "{\"error\":{\"message\":" + encodeValue(Value(message)) + "}}";
}

std::string errorReply(const std::string& code, const std::string& message) {
  return "{\"error\":{\"code\":" + encodeValue(Value(code)) +
         ",\"message\":" + encodeValue(Value(message)) + "}}";
}

// The number is written without quotes: code 7 gives {"error":{"code":7,"message":"…"}}.
std::string errorReply(int code, const std::string& message) {
  return "{\"error\":{\"code\":" + std::to_string(code) +
         ",\"message\":" + encodeValue(Value(message)) + "}}";
}

void CommandTable::addRow(RowInfo info, std::function<Value(CommandContext&, const Map&)> run) {
  for (size_t i = 0; i < info.args.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (info.args[i].name == info.args[j].name) {
        throw std::logic_error("argumento repetido en " + info.name + ": " + info.args[i].name);
      }
    }
  }
  // Copied first because info is moved into the table, and the refusal below still needs the name.
  std::string name = info.name;
  if (!commands_.emplace(name, Command{std::move(info), std::move(run)}).second) {
    throw std::logic_error("comando repetido: " + name);
  }
}

bool CommandTable::has(std::string_view name) const { return commands_.contains(name); }

void CommandTable::addGroup(std::string group, void (*add)(CommandTable&)) {
  group_ = std::move(group);
  add(*this);
  group_.clear();
}

std::vector<RowInfo> CommandTable::rows() const {
  std::vector<RowInfo> out;
  out.reserve(commands_.size());
  for (const auto& [name, command] : commands_) out.push_back(command.info);
  return out;
}

std::optional<identity::Caller> CommandTable::checkAccess(const Access& access,
                                                          const identity::PageSession& page) const {
  if (access.level() == Access::Level::kAnyone) return std::nullopt;
  // Read on every call: a member deactivated after signing in is refused at once.
  std::optional<identity::Caller> caller;
  // With no store open there is no caller, so member and admin rows are refused.
  if (services_.store) caller = identity::activeCaller(*services_.store, page.memberId);
  if (!caller) {
    // An admin row's own refusal is kept for a signed-in member without the role; with nobody
    // signed in, the sign-in message is used.
    throw StoreError("permission-denied", access.level() == Access::Level::kMember
                                              ? access.refusal()
                                              : std::string(kSignInMessage));
  }
  if (access.level() == Access::Level::kAdmin && caller->role != "ADMIN") {
    throw StoreError("permission-denied", access.refusal());
  }
  return caller;
}

namespace {

// One command's activity scope: who acts (the member signed in on the calling page), on the
// store open when the command began. A command that replaced the store (boot, a restore) ends
// the old one's scope without writing into it.
class CommandActivity {
 public:
  CommandActivity(const Services& services, const identity::PageSession& page)
      : services_(services), store_(services.store) {
    if (store_) recorder_ = activity::ActivityRecorder::of(*store_);
    if (recorder_ != nullptr) recorder_->beginScope(page.memberId);
  }
  ~CommandActivity() { end(); }
  CommandActivity(const CommandActivity&) = delete;
  CommandActivity& operator=(const CommandActivity&) = delete;

  void end() {
    if (recorder_ == nullptr) return;
    if (services_.store == store_) {
      recorder_->endScope(*store_);
    } else {
      recorder_->dropScope();
    }
    recorder_ = nullptr;
  }

 private:
  const Services& services_;
  std::shared_ptr<Store> store_;
  activity::ActivityRecorder* recorder_ = nullptr;
};

}  // namespace

void CommandTable::finishCall(identity::PageSession& page, const std::string& memberBefore) {
  // Signing in counts as using the program (app/session_timeout.h).
  if (!page.memberId.empty() && page.memberId != memberBefore && services_.clock != nullptr) {
    page.signedInAt = services_.clock->nowMillis();
  }
  // Work that listeners and new watches queued during the command runs before the reply goes
  // back, so the page sees its effects (and first deliveries) in order. A command that changed
  // who is signed in changes what the pages' live reads show, and may start the ones that wait.
  if (!services_.store) return;
  services_.store->runDeferred();
  refreshLiveReads(services_, page);
  services_.store->runDeferred();
}

std::string CommandTable::call(identity::PageSession& page, std::string_view name,
                               std::string_view argsJson) {
  const std::string memberBefore = page.memberId;
  try {
    auto it = commands_.find(name);
    if (it == commands_.end()) {
      throw StoreError("unavailable",
                       "Esta función es de la versión web y no está en la versión de escritorio.");
    }
    const Command& command = it->second;
    Map args = parseArguments(argsJson);
    for (const auto& [key, value] : args) checkTextLengths(value, std::string(key), key);
    CommandContext context(services_, page, checkAccess(command.info.access, page));
    CommandActivity activity(services_, page);
    Value result = command.run(context, args);
    activity.end();
    finishCall(page, memberBefore);
    return okReply(result);
  } catch (const StoreError& e) {
    finishCall(page, memberBefore);
    const auto& code = e.code();
    if (const auto* number = std::get_if<int>(&code)) return errorReply(*number, e.what());
    return errorReply(std::get<std::string>(code), e.what());
  } catch (const HostError& e) {
    finishCall(page, memberBefore);
    return errorReply(e.what());
  } catch (const std::exception& e) {
    std::cerr << "quelvo: el comando " << name << " falló: " << e.what() << '\n';
    finishCall(page, memberBefore);
    return errorReply(e.what());
  }
}

}  // namespace quelvo::app
