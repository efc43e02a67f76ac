// A fixture for the include check: a domain header reaching up into app/.
#include "core/app/command_table.h"
#include "core/store/value.h"
