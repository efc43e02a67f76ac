// Terminal password: asks on the terminal for the password of a server named on the command
// line, without showing what is typed, so it never stands on a command line for the computer's
// other accounts to read. Blocking; call it before any window opens.
#ifndef QUELVO_HOST_TERMINAL_PASSWORD_H_
#define QUELVO_HOST_TERMINAL_PASSWORD_H_

#include <optional>
#include <string>

namespace quelvo::host {

// Writes `prompt` to standard error and reads one line from standard input with echo off (the
// terminal is put back as it was, also when the line ends by end of input). Nothing when
// standard input is not a terminal.
std::optional<std::string> askPasswordOnTerminal(const std::string& prompt);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_TERMINAL_PASSWORD_H_
