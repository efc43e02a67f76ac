/*
 * Opens a link through the desktop's handler and turns its answer into a bool. On Windows that is
 * one call; elsewhere it starts xdg-open, waits for it in a local event loop with a time limit,
 * and judges its exit status.
 */
#include "host/system_opener.h"

#include <QString>

#ifdef Q_OS_WIN
#include <QDesktopServices>
#include <QUrl>
#else
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#endif

namespace quelvo::host {

#ifdef Q_OS_WIN

bool openWithSystem(const QString& link) {
  return QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
}

#else

namespace {

constexpr int kStartWaitMs = 5000;
constexpr int kFinishWaitMs = 5000;

}  // namespace

bool openWithSystem(const QString& link) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return false;
  // Owned by nobody while it runs: one still running when the program quits is left alone
  // rather than killed with its object.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({link});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start();
  if (!process->waitForStarted(kStartWaitMs)) {
    delete process;
    return false;
  }
  QEventLoop wait;
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
  QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
  timeout.start(kFinishWaitMs);
  // An opener that has already ended will not emit finished again, so entering the loop would
  // waste the whole time limit. User input is held back, so no click can start a second request
  // meanwhile.
  if (process->state() != QProcess::NotRunning) wait.exec(QEventLoop::ExcludeUserInputEvents);
  if (process->state() != QProcess::NotRunning) {
    // Past the limit nobody waits any more, so the object deletes itself when the opener ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
  }
  const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
  delete process;
  return opened;
}

#endif

}  // namespace quelvo::host
