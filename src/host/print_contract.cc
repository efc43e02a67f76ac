// quelvo_contract: prints the command table's contract, as `quelvo --list-commands --json` does,
// from the core alone: the interface's build checks its typed contract against it before the
// interface (and so the window) is built, and web/make_contract.mjs writes that contract from it.
#include <iostream>

#include "core/app/command_contract.h"

int main() {
  std::cout << quelvo::app::printedContract() << '\n';
  return 0;
}
