// Starting a new copy of the program with the same arguments, for the `relaunch` command.
// The new copy inherits no open file of this one: the web view's debugging socket, the
// database files and the pipes of whoever started us stay with this process. Call it when
// this copy is about to end.
#ifndef QUELVO_HOST_START_AGAIN_H_
#define QUELVO_HOST_START_AGAIN_H_

#include <QStringList>

namespace quelvo::host {

// `command` is the program followed by its arguments. Returns false when it could not start.
bool startAgain(const QStringList& command);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_START_AGAIN_H_
