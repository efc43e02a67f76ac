// Platform: what the desktop around the core offers the page — file dialogs, opening a link in
// the system's own application, showing a file in the file manager, the program's version,
// relaunching and updating itself. The host implements it with Qt; tests use a fake, so the command
// rows that check the page's arguments run without a window. Called on the core's thread (the host
// hands each call to its window's thread).
#ifndef QUELVO_CORE_APP_PLATFORM_H_
#define QUELVO_CORE_APP_PLATFORM_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo::app {

// One file-type filter of a file dialog: a display name and extensions without the dot.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// A newer version that the maker's site offers.
struct AvailableUpdate {
  std::string version;
  std::optional<std::string> notes;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The chosen full path, or nothing when the user cancels.
  virtual std::optional<std::string> saveDialog(const std::string& suggestedName,
                                                const FileFilter& filter) = 0;
  virtual std::optional<std::string> openDialog(const FileFilter& filter) = 0;
  // Hands the URL to the system's handler of its scheme and answers whether the handler
  // reports that it opened it (on Linux the opener's exit status, on Windows the shell's
  // answer); false when no handler could be started. The caller has already checked the scheme.
  virtual bool openExternal(const std::string& url) = 0;
  // Opens the file manager with the item at `path` shown.
  virtual void revealInFolder(const std::string& path) = 0;
  virtual std::string appVersion() const = 0;
  // Ends the program and starts it again, after the current command has answered.
  virtual void relaunch() = 0;
  // Asks the maker's site for a version newer than this one; nothing when there is none.
  // Throws HostError with the message to show.
  virtual std::optional<AvailableUpdate> checkForUpdate() = 0;
  // Downloads `version`, which a check of this run offered, verifies it and installs it;
  // `progress` receives whole percentages of the download. Throws HostError (or StoreError
  // "failed-precondition" while another install runs) with the message to show; nothing is
  // installed then.
  virtual void installUpdate(const std::string& version,
                             const std::function<void(int percent)>& progress) = 0;
};

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_PLATFORM_H_
