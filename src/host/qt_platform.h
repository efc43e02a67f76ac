// QtPlatform: the desktop services of the command table, through Qt — file dialogs over the
// main window, the system's handler of a URL scheme, the file manager, the version,
// relaunching with the same arguments and the update service. Main thread only.
#ifndef QUELVO_HOST_QT_PLATFORM_H_
#define QUELVO_HOST_QT_PLATFORM_H_

#include <memory>
#include <optional>

#include "core/app/platform.h"
#include "host/update/update_service.h"

class QWidget;

namespace quelvo::host {

class QtPlatform final : public app::Platform {
 public:
  explicit QtPlatform(UpdateSettings updateSettings);
  ~QtPlatform() override;

  // Dialogs open over `window` (none until it exists).
  void setDialogParent(QWidget* window) { dialogParent_ = window; }

  std::optional<std::string> saveDialog(const std::string& suggestedName,
                                        const app::FileFilter& filter) override;
  std::optional<std::string> openDialog(const app::FileFilter& filter) override;
  bool openExternal(const std::string& url) override;
  void revealInFolder(const std::string& path) override;
  std::string appVersion() const override;
  void relaunch() override;
  std::optional<app::AvailableUpdate> checkForUpdate() override;
  void installUpdate(const std::string& version,
                     const std::function<void(int percent)>& progress) override;

  // True once the page asked to relaunch; the program then starts again after it has quit
  // (unless an installer that starts the new version itself is already on it).
  bool relaunchRequested() const { return relaunchRequested_ && !installerRestarts_; }

 private:
  QWidget* dialogParent_ = nullptr;
  bool relaunchRequested_ = false;
  UpdateService updates_;
  bool installerRestarts_ = false;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_QT_PLATFORM_H_
