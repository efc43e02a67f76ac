/*
 * Maps an argument kind to its Spanish phrase for refusals, its English word for listings and its
 * default wire shape. Each mapping is a separate switch, so a new kind needs a case in all three
 * or it gets the fallback after the switch.
 */
#include "core/app/arguments.h"

namespace quelvo::app {
namespace {

// How the refusal names what the argument must be.
std::string_view kindPhrase(ArgKind kind) {
  switch (kind) {
    case ArgKind::kText:
      return "un texto";
    case ArgKind::kNumber:
      return "un número";
    case ArgKind::kInteger:
      return "un número entero";
    case ArgKind::kBoolean:
      return "verdadero o falso";
    case ArgKind::kObject:
      return "un objeto";
    case ArgKind::kList:
      return "una lista";
  }
  // Reached only by a value outside the cases above, such as one cast from an integer.
  return "otro dato";
}

}  // namespace

std::string_view kindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::kText:
      return "text";
    case ArgKind::kNumber:
      return "number";
    case ArgKind::kInteger:
      return "integer";
    case ArgKind::kBoolean:
      return "boolean";
    case ArgKind::kObject:
      return "object";
    case ArgKind::kList:
      return "list";
  }
  return "unknown";
}

WireType wireOfKind(ArgKind kind) {
  switch (kind) {
    case ArgKind::kText:
      return wire::text();
    case ArgKind::kNumber:
      return wire::number();
    case ArgKind::kInteger:
      return wire::integer();
    case ArgKind::kBoolean:
      return wire::boolean();
    case ArgKind::kObject:
      return wire::document();
    case ArgKind::kList:
      return wire::listOf(wire::value());
  }
  return wire::value();
}

// Nested names arrive already joined by Arg::decode: text field "name" inside object "dest" comes
// as "dest.name" and gives: El dato "dest.name" tiene que ser un texto.
std::string uniformRefusal(std::string_view name, ArgKind kind) {
  std::string message = "El dato \"";
  message += name;
  message += "\" tiene que ser ";
  message += kindPhrase(kind);
  message += '.';
  return message;
}

}  // namespace quelvo::app
