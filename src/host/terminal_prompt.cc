/*
 * Asks one question on the terminal and returns the line typed, switching echo off around the read
 * for hidden answers.
 */
#include "host/terminal_prompt.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace quelvo::host {

bool onTerminal() { return ::isatty(STDIN_FILENO) != 0; }

std::optional<std::string> askOnTerminal(const std::string& prompt, bool hidden) {
  if (!onTerminal()) return std::nullopt;
  termios before{};
  // True only when the old settings were saved, so the restore after the read has something to put
  // back.
  const bool quiet = hidden && ::tcgetattr(STDIN_FILENO, &before) == 0;
  std::cerr << prompt << std::flush;
  if (quiet) {
    termios noEcho = before;
    noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    noEcho.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
  }
  std::string line;
  std::getline(std::cin, line);
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace quelvo::host
