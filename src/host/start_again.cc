/*
 * Starts a detached copy of a program from a list holding its path and arguments, with fork and
 * exec on Linux and through QProcess elsewhere.
 */
#include "host/start_again.h"

#include <QProcess>
#include <string>
#include <vector>

#if defined(Q_OS_LINUX)
#include <unistd.h>
#endif

namespace quelvo::host {

#if defined(Q_OS_LINUX)
bool startAgain(const QStringList& command) {
  if (command.isEmpty()) return false;
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(command.size()));
  for (const QString& part : command) texts.push_back(part.toStdString());
  std::vector<char*> argv;
  // One slot more for the null pointer that marks the end of the list for execv.
  argv.reserve(texts.size() + 1);
  // These pointers reach into `texts`, which must not grow or change from here on.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close_range(3, ~0U, 0);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return true;
}
#else
bool startAgain(const QStringList& command) {
  if (command.isEmpty()) return false;
  return QProcess::startDetached(command.constFirst(), command.mid(1));
}
#endif

}  // namespace quelvo::host
