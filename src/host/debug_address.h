// The web view's remote-debugging port opens only on 127.0.0.1, whatever the environment says:
// whoever reaches that port drives the whole program with the practice's data open.
// QTWEBENGINE_REMOTE_DEBUGGING may name a port ("9222", which Qt opens on 127.0.0.1) or an
// address and a port ("127.0.0.1:9222"); any other address ("0.0.0.0:9222", a name, an IPv6
// address) or a value that is no port is refused: the variable is removed before Qt WebEngine
// reads it, so no port opens, and the reason goes to standard error. Call first thing in main,
// before the QApplication exists.
#ifndef QUELVO_HOST_DEBUG_ADDRESS_H_
#define QUELVO_HOST_DEBUG_ADDRESS_H_

#include <optional>
#include <string>
#include <string_view>

namespace quelvo::host {

// What QTWEBENGINE_REMOTE_DEBUGGING should hold for `given`: "127.0.0.1:{port}", or nothing
// when no port may open.
std::optional<std::string> loopbackDebugAddress(std::string_view given);

void keepRemoteDebuggingOnLoopback();

}  // namespace quelvo::host

#endif  // QUELVO_HOST_DEBUG_ADDRESS_H_
