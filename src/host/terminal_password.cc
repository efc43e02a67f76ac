/*
 * Reads one password line from the terminal without showing it. The Windows version collects
 * single keys; the other switches off the terminal's echo, reads a line and restores the saved
 * settings.
 */
#include "host/terminal_password.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <conio.h>
#include <io.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace quelvo::host {

#ifdef _WIN32

std::optional<std::string> askPasswordOnTerminal(const std::string& prompt) {
  if (_isatty(_fileno(stdin)) == 0) return std::nullopt;
  std::cerr << prompt << std::flush;
  std::string line;
  // _getch neither echoes nor waits for a whole line, so the line is built key by key until Enter.
  for (int c = _getch(); c != '\r' && c != '\n' && c != EOF; c = _getch()) {
    line.push_back(static_cast<char>(c));
  }
  std::cerr << std::endl;
  return line;
}

#else

std::optional<std::string> askPasswordOnTerminal(const std::string& prompt) {
  if (::isatty(STDIN_FILENO) == 0) return std::nullopt;
  termios before{};
  if (::tcgetattr(STDIN_FILENO, &before) != 0) return std::nullopt;
  termios quiet = before;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // With ECHO off, ECHONL still shows the final newline, so later output starts on its own line.
  quiet.c_lflag |= ECHONL;
  std::cerr << prompt << std::flush;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string line;
  std::getline(std::cin, line);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

#endif

}  // namespace quelvo::host
