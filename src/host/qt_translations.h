// Qt's own translations: the texts Qt's dialogs draw themselves ("Buscar en", "Nombre de
// archivo", "Guardar", "Cancelar") in Spanish, from Qt's qtbase_es catalogue, whatever the
// computer's own language. Main thread only, after the QApplication exists.
#ifndef QUELVO_HOST_QT_TRANSLATIONS_H_
#define QUELVO_HOST_QT_TRANSLATIONS_H_

class QCoreApplication;

namespace quelvo::host {

// Installs qtbase_es into `application` (which owns it), from Qt's translations folder or a
// "translations" folder beside the executable (where a Windows build deploys it). False when
// neither holds it: the dialogs then speak Qt's English.
bool installQtSpanish(QCoreApplication& application);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_QT_TRANSLATIONS_H_
