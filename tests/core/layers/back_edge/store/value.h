// A fixture for the include check: the store includes nothing of ours.
#include <string>
