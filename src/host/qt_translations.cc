/*
 * Looks for the Spanish catalogue in two folders in turn and installs the first one that loads, so
 * Qt's own folder wins over the one beside the executable.
 */
#include "host/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace quelvo::host {

bool installQtSpanish(QCoreApplication& application) {
  const QStringList folders = {
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
      QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
  auto* translator = new QTranslator(&application);
  for (const QString& folder : folders) {
    if (translator->load(QStringLiteral("qtbase_es"), folder)) {
      return QCoreApplication::installTranslator(translator);
    }
  }
  // Neither folder had it; without this the unused translator would live as long as its parent,
  // the application.
  delete translator;
  return false;
}

}  // namespace quelvo::host
