// FakePlatform: a Platform that records what the command rows asked of it; its dialogs answer
// `chosenPath`, a link opens as `opens` says, a check answers `update` (or fails with
// `updateFailure`), an install reports `progressSteps` and then fails with `updateFailure` when
// set.
#ifndef QUELVO_TESTS_CORE_APP_FAKE_PLATFORM_H_
#define QUELVO_TESTS_CORE_APP_FAKE_PLATFORM_H_

#include <optional>
#include <string>
#include <vector>

#include "core/app/platform.h"
#include "core/base/store_error.h"

namespace quelvo::app {

class FakePlatform final : public Platform {
 public:
  std::optional<std::string> chosenPath;
  std::optional<AvailableUpdate> update;
  std::vector<int> progressSteps;
  std::string updateFailure;
  std::vector<std::string> calls;
  FileFilter lastFilter;
  bool opens = true;  // what the system's opener reports

  std::optional<std::string> saveDialog(const std::string& suggestedName,
                                        const FileFilter& filter) override {
    calls.push_back("save " + suggestedName);
    lastFilter = filter;
    return chosenPath;
  }
  std::optional<std::string> openDialog(const FileFilter& filter) override {
    calls.push_back("open");
    lastFilter = filter;
    return chosenPath;
  }
  bool openExternal(const std::string& url) override {
    calls.push_back("external " + url);
    return opens;
  }
  void revealInFolder(const std::string& path) override { calls.push_back("reveal " + path); }
  std::string appVersion() const override { return "1.0.1"; }
  void relaunch() override { calls.push_back("relaunch"); }
  std::optional<AvailableUpdate> checkForUpdate() override {
    calls.push_back("check");
    if (!updateFailure.empty()) throw HostError(updateFailure);
    return update;
  }
  void installUpdate(const std::string& version,
                     const std::function<void(int)>& progress) override {
    calls.push_back("install " + version);
    for (int percent : progressSteps) progress(percent);
    if (!updateFailure.empty()) throw HostError(updateFailure);
  }
};

}  // namespace quelvo::app

#endif  // QUELVO_TESTS_CORE_APP_FAKE_PLATFORM_H_
