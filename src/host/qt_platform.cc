#include "host/qt_platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "core/base/store_error.h"
#include "host/app_identity.h"
#include "host/system_opener.h"
#include "host/update/installer.h"

namespace quelvo::host {
namespace {

// "Copia de Quelvo (*.db)"; the extensions were checked to be plain letters and digits.
QString nameFilter(const app::FileFilter& filter) {
  QStringList patterns;
  for (const std::string& extension : filter.extensions) {
    patterns << QStringLiteral("*.") + QString::fromStdString(extension);
  }
  QString name = QString::fromStdString(filter.name);
  name.remove(QLatin1String(";;"));  // Qt's separator between filters
  return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<std::string> runDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toStdString();
}

QString documentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace

QtPlatform::QtPlatform(UpdateSettings updateSettings)
    : updates_(std::move(updateSettings), QString::fromLatin1(kAppVersion),
               makeSystemInstaller(QString::fromLatin1(kAppVersion))) {}

QtPlatform::~QtPlatform() = default;

std::optional<std::string> QtPlatform::saveDialog(const std::string& suggestedName,
                                                  const app::FileFilter& filter) {
  // Only the name is suggested; the folder is the user's documents folder.
  const QString name = QFileInfo(QString::fromStdString(suggestedName)).fileName();
  QFileDialog dialog(dialogParent_, QStringLiteral("Guardar como"), documentsFolder());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(nameFilter(filter));
  dialog.setDefaultSuffix(QString::fromStdString(filter.extensions.front()));
  dialog.selectFile(name);
  return runDialog(dialog);
}

std::optional<std::string> QtPlatform::openDialog(const app::FileFilter& filter) {
  QFileDialog dialog(dialogParent_, QStringLiteral("Abrir"), documentsFolder());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(nameFilter(filter));
  return runDialog(dialog);
}

bool QtPlatform::openExternal(const std::string& url) {
  const QString link = QString::fromStdString(url);
  return QUrl(link, QUrl::StrictMode).isValid() && openWithSystem(link);
}

void QtPlatform::revealInFolder(const std::string& path) {
  const QFileInfo item(QString::fromStdString(path));
  if (!item.exists()) return;
#ifdef Q_OS_WIN
  QProcess::startDetached(
      QStringLiteral("explorer.exe"),
      {QStringLiteral("/select,"), QDir::toNativeSeparators(item.absoluteFilePath())});
#else
  // A folder opens as itself; for a file its folder opens. The file itself is never handed to
  // the system, which would open it with its associated program.
  const QString folder = item.isDir() ? item.absoluteFilePath() : item.absolutePath();
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
#endif
}

std::string QtPlatform::appVersion() const { return kAppVersion; }

void QtPlatform::relaunch() {
  // The reply goes back first; the new copy starts once this one has closed its database and
  // its web profile (see main).
  relaunchRequested_ = true;
  QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection);
}

std::optional<app::AvailableUpdate> QtPlatform::checkForUpdate() {
  std::optional<UpdateOffer> offer = updates_.check();
  if (!offer) return std::nullopt;
  std::optional<std::string> notes;
  if (offer->notes) notes = offer->notes->toStdString();
  return app::AvailableUpdate{offer->version.toStdString(), notes};
}

void QtPlatform::installUpdate(const std::string& version,
                               const std::function<void(int percent)>& progress) {
  updates_.installOffered(QString::fromStdString(version), progress);
  installerRestarts_ = updates_.installerStartsProgramItself();
}

}  // namespace quelvo::host
