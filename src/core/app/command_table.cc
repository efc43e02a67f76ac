#include "core/app/command_table.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

#include "core/store/json.h"
#include "core/store/store.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

Map parseArguments(std::string_view argsJson) {
  if (argsJson.size() > CommandTable::kMaxArgumentBytes) {
    throw StoreError("invalid-argument", "Los datos enviados son demasiado grandes.");
  }
  if (argsJson.find_first_not_of(" \t\r\n") == std::string_view::npos) return Map();
  Value args;
  try {
    args = decodeValue(argsJson);
  } catch (const StoreError&) {
    throw StoreError("invalid-argument", "Los datos enviados no son un objeto JSON.");
  }
  if (args.isNull()) return Map();
  if (!args.isMap()) {
    throw StoreError("invalid-argument", "Los datos enviados no son un objeto JSON.");
  }
  return std::move(args.asMap());
}

}  // namespace

Store& openStore(CommandContext& context) {
  if (!context.services.store) {
    throw StoreError("failed-precondition", "Los datos todavía no están abiertos.");
  }
  return *context.services.store;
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

std::string errorReply(int code, const std::string& message) {
  return "{\"error\":{\"code\":" + std::to_string(code) +
         ",\"message\":" + encodeValue(Value(message)) + "}}";
}

void CommandTable::add(Command command) {
  std::string name = command.name;
  if (!commands_.emplace(name, std::move(command)).second) {
    throw std::logic_error("comando repetido: " + name);
  }
}

void CommandTable::runDeferred() {
  // Work that listeners and new watches queued during the command runs before the reply goes
  // back, so the page sees its effects (and first deliveries) in order.
  if (services_.store) services_.store->runDeferred();
}

bool CommandTable::has(std::string_view name) const { return commands_.contains(name); }

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& [name, command] : commands_) out.push_back(name);
  return out;
}

std::string CommandTable::call(identity::PageSession& page, std::string_view name,
                               std::string_view argsJson) {
  try {
    auto it = commands_.find(name);
    if (it == commands_.end()) {
      throw StoreError("unavailable",
                       "Esta función es de la versión web y no está en la versión de escritorio.");
    }
    const Command& command = it->second;
    Map args = parseArguments(argsJson);
    if (command.needsMember && page.memberId.empty()) {
      throw StoreError("permission-denied", "Ingresá con tu PIN.");
    }
    CommandContext context{services_, page, args};
    Value result = command.handler(context);
    runDeferred();
    return okReply(result);
  } catch (const StoreError& e) {
    runDeferred();
    const auto& code = e.code();
    if (const auto* number = std::get_if<int>(&code)) return errorReply(*number, e.what());
    return errorReply(std::get<std::string>(code), e.what());
  } catch (const HostError& e) {
    runDeferred();
    return errorReply(e.what());
  } catch (const std::exception& e) {
    std::cerr << "quelvo: el comando " << name << " falló: " << e.what() << '\n';
    runDeferred();
    return errorReply(e.what());
  }
}

}  // namespace quelvo::app
