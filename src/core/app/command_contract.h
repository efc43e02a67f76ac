// The command table's contract as data, for the page's generated types: every row with its
// access, its arguments' kinds and shapes and its result's shape, and every named shape they use
// defined once. `quelvo --list-commands --json` prints it; web/make_contract.mjs writes
// the page's types from it. Thread-compatible.
#ifndef QUELVO_CORE_APP_COMMAND_CONTRACT_H_
#define QUELVO_CORE_APP_COMMAND_CONTRACT_H_

#include <string>
#include <vector>

#include "core/app/command_table.h"
#include "core/store/value.h"

namespace quelvo::app {

// {"commands": [{"name", "group", "access", "args": [{"name", "kind", "required", "type"}],
//                "result"}],
//  "types": [{"name", "doc"?, "type"}]}
// with the rows in the order given and the named shapes in the order first met. A row without
// a result is told as any value. Two different shapes of one name are a programming error
// (std::logic_error).
Value describeContract(const std::vector<RowInfo>& rows);

// The contract of the program's whole table (buildCommandTable) as JSON text: what
// `quelvo --list-commands --json` and quelvo_contract print.
std::string printedContract();

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_COMMAND_CONTRACT_H_
