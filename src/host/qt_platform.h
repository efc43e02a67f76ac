// QtPlatform: the desktop services of the command table, through Qt — file dialogs over the
// main window, the system's handler of a URL scheme, the file manager, the version and
// relaunching with the same arguments. Main thread only.
#ifndef QUELVO_HOST_QT_PLATFORM_H_
#define QUELVO_HOST_QT_PLATFORM_H_

#include "core/app/platform.h"

class QWidget;

namespace quelvo::host {

class QtPlatform final : public app::Platform {
 public:
  // Dialogs open over `window` (none until it exists).
  void setDialogParent(QWidget* window) { dialogParent_ = window; }

  std::optional<std::string> saveDialog(const std::string& suggestedName,
                                        const app::FileFilter& filter) override;
  std::optional<std::string> openDialog(const app::FileFilter& filter) override;
  void openExternal(const std::string& url) override;
  void revealInFolder(const std::string& path) override;
  std::string appVersion() const override;
  void relaunch() override;

  // True once the page asked to relaunch; the program then starts again after it has quit.
  bool relaunchRequested() const { return relaunchRequested_; }

 private:
  QWidget* dialogParent_ = nullptr;
  bool relaunchRequested_ = false;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_QT_PLATFORM_H_
