// FileChoices: the files a person chose in the program's own save and open dialogs. A command
// that writes or reads a file the page names (saving or restoring a copy, exporting a report)
// takes it only as the one-time token that the dialog's command answered for that use: the page
// hands the token back, never a path, so no page can make a path up or use a file chosen for
// one thing for another. A token lapses after ten minutes, and only the last few stay valid. The
// files written through tokens are remembered for the whole run, so the file manager may show
// them. Single-threaded, like the command table.
#ifndef QUELVO_CORE_APP_FILE_CHOICES_H_
#define QUELVO_CORE_APP_FILE_CHOICES_H_

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quelvo::app {

// What a chosen file is for: the dialog's first extension says it ("db": a copy of the
// database, "csv": a report, "xlsx": a report as a spreadsheet), and a save dialog's choice also
// says whether it is a save.
enum class FileUse { kSaveCopy, kOpenCopy, kSaveReport, kSaveSpreadsheet };

// The refusal of a token that is not one a dialog gave for this use (or lapsed, or was used).
inline constexpr char kChooseFileAgainMessage[] =
    "Elegí el archivo de nuevo con el botón del programa.";

// The use of a save (or open) dialog whose filter's first extension is `extension`; nothing for
// an extension no command writes or reads.
std::optional<FileUse> fileUseOf(std::string_view extension, bool save);
// ".db", ".csv" or ".xlsx": how every file of that use ends.
std::string_view fileEnding(FileUse use);
// `path` with the use's ending added unless it ends so already (in any case).
std::filesystem::path withEnding(const std::filesystem::path& path, FileUse use);

class FileChoices {
 public:
  static constexpr int64_t kLifetimeMillis = int64_t{10} * 60 * 1000;
  static constexpr size_t kKept = 8;

  // Keeps `path` for `use` and answers its token.
  std::string keep(std::filesystem::path path, FileUse use, int64_t nowMillis);
  // The path of `token` for `use`, which is then spent. Throws StoreError("invalid-argument",
  // kChooseFileAgainMessage) for a token never given, given for another use, spent or lapsed.
  std::filesystem::path take(std::string_view token, FileUse use, int64_t nowMillis);

  // Files this run wrote through a token, by their absolute, normalised path.
  void noteWritten(const std::filesystem::path& path);
  bool wasWritten(const std::filesystem::path& path) const;

 private:
  struct Choice {
    std::string token;
    std::filesystem::path path;
    FileUse use;
    int64_t chosenAt;
  };

  std::deque<Choice> choices_;
  std::set<std::filesystem::path> written_;
};

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_FILE_CHOICES_H_
