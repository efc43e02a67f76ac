// Ends the event loop when the process is asked to stop (SIGTERM, SIGINT), so a system
// shutdown or a test harness closes the program as closing its window does: the web view's
// storage is written out and the database closed. Install once, on the main thread, after the
// QApplication exists.
#ifndef QUELVO_HOST_QUIT_ON_SIGNAL_H_
#define QUELVO_HOST_QUIT_ON_SIGNAL_H_

namespace quelvo::host {

void quitOnTerminationSignals();

}  // namespace quelvo::host

#endif  // QUELVO_HOST_QUIT_ON_SIGNAL_H_
