// A fixture for the include check: app may include every folder below it.
#include "core/identity/caller_view.h"
#include "core/store/value.h"
