/*
 * Turns the command table's rows into one JSON value. A single pass describes each row and gathers
 * the named shapes it meets, arguments before result, and the definitions are written from that
 * list afterwards.
 */
#include "core/app/command_contract.h"

#include <string>

#include "core/app/commands.h"
#include "core/store/json.h"

namespace quelvo::app {

Value describeContract(const std::vector<RowInfo>& rows) {
  Array commands;
  std::vector<WireType> named;
  for (const RowInfo& row : rows) {
    Array args;
    for (const ArgInfo& arg : row.args) {
      collectNamed(arg.type, named);
      args.emplace_back(Map{{"name", Value(arg.name)},
                            {"kind", Value(std::string(kindName(arg.kind)))},
                            {"required", Value(arg.required)},
                            {"type", describeWireType(arg.type)}});
    }
    const WireType result = row.result.value_or(wire::value());
    collectNamed(result, named);
    commands.emplace_back(Map{{"name", Value(row.name)},
                              {"group", Value(row.group)},
                              {"access", Value(std::string(row.access.name()))},
                              {"args", Value(std::move(args))},
                              {"result", describeWireType(result)}});
  }
  // Waits until the loop has ended, since any row may still add a shape to the list.
  Array types;
  for (const WireType& type : named) types.push_back(describeDefinition(type));
  return Value(Map{{"commands", Value(std::move(commands))}, {"types", Value(std::move(types))}});
}

std::string printedContract() {
  // Left empty because the rows are only listed, never run: adding a row to the table must not
  // need an open store or a clock.
  Services services;
  return encodeValue(describeContract(buildCommandTable(services)->rows()));
}

}  // namespace quelvo::app
