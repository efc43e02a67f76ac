// WindowThreadPlatform: the platform as the core's thread calls it. Qt's dialogs, the system's
// links and the update service live on the window's thread, so every call is handed there and
// the core's thread waits for its answer (the window's thread never waits for the core's, so
// this cannot lock up). Once the program is closing, a call not yet answered gives up at once.
// Calls from the core's thread; `closing` from any thread.
#ifndef QUELVO_HOST_WINDOW_THREAD_PLATFORM_H_
#define QUELVO_HOST_WINDOW_THREAD_PLATFORM_H_

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "core/app/platform.h"

namespace quelvo::host {

class WindowThreadPlatform final : public app::Platform {
 public:
  // `inner` runs on the window's thread and must outlive this object.
  explicit WindowThreadPlatform(app::Platform& inner) : inner_(inner) {}

  // From now on calls give up instead of waiting for the window's thread.
  void closing() { closing_ = true; }

  std::optional<std::string> saveDialog(const std::string& suggestedName,
                                        const app::FileFilter& filter) override;
  std::optional<std::string> openDialog(const app::FileFilter& filter) override;
  bool openExternal(const std::string& url) override;
  void revealInFolder(const std::string& path) override;
  std::string appVersion() const override { return inner_.appVersion(); }
  void relaunch() override;
  std::optional<app::AvailableUpdate> checkForUpdate() override;
  void installUpdate(const std::string& version,
                     const std::function<void(int percent)>& progress) override;

 private:
  // Runs `work` on the window's thread and answers what it answered or threw. `work` holds
  // copies of what it uses: after a give-up it may still run.
  template <typename Work>
  auto onWindowThread(Work work) -> decltype(work());

  app::Platform& inner_;
  std::atomic<bool> closing_{false};
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_WINDOW_THREAD_PLATFORM_H_
