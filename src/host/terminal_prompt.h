// Terminal prompt: asks a person at the terminal what the command line must not hold, the
// password of a server named on it (without showing what is typed), or whether they accept the
// server's certificate. Blocking; call it before any window opens.
#ifndef QUELVO_HOST_TERMINAL_PROMPT_H_
#define QUELVO_HOST_TERMINAL_PROMPT_H_

#include <optional>
#include <string>

namespace quelvo::host {

// Whether standard input is a terminal a person can answer on.
bool onTerminal();

// Writes `prompt` to standard error and reads one line from standard input, with echo off when
// `hidden` (the terminal is put back as it was, also when the line ends by end of input).
// Nothing when standard input is not a terminal.
std::optional<std::string> askOnTerminal(const std::string& prompt, bool hidden);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_TERMINAL_PROMPT_H_
