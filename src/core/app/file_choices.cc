/*
 * Turns a chosen path into a one-time token and back, and works out uses and endings from file
 * extensions. keep stores the path, use and time in one deque; take finds the token there, checks
 * its use and age, and removes the entry. Written files are held apart in a set, so tokens that
 * lapse or are pushed out do not affect them.
 */
#include "core/app/file_choices.h"

#include <algorithm>
#include <cctype>

#include "core/base/random_ids.h"
#include "core/base/store_error.h"

namespace quelvo::app {
namespace {

namespace fs = std::filesystem;

// Both noteWritten and wasWritten go through here, so two spellings of one path compare equal.
// weakly_canonical also accepts a path whose last parts do not exist yet.
fs::path normalised(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  fs::path canonical = fs::weakly_canonical(ec ? path : absolute, ec);
  return ec ? absolute.lexically_normal() : canonical;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::optional<FileUse> fileUseOf(std::string_view extension, bool save) {
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "db") return save ? FileUse::kSaveCopy : FileUse::kOpenCopy;
  if (lower == "csv" && save) return FileUse::kSaveReport;
  if (lower == "xlsx" && save) return FileUse::kSaveSpreadsheet;
  return std::nullopt;
}

std::string_view fileEnding(FileUse use) {
  switch (use) {
    case FileUse::kSaveReport:
      return ".csv";
    case FileUse::kSaveSpreadsheet:
      return ".xlsx";
    case FileUse::kSaveCopy:
    case FileUse::kOpenCopy:
      break;
  }
  return ".db";
}

fs::path withEnding(const fs::path& path, FileUse use) {
  const std::string_view ending = fileEnding(use);
  const std::u8string name = path.filename().u8string();
  if (endsWithIgnoringCase(
          std::string_view(reinterpret_cast<const char*>(name.data()), name.size()), ending)) {
    return path;
  }
  fs::path ended = path;
  // Appended, not swapped for an existing extension: for a report, "informe.v2" becomes
  // "informe.v2.csv".
  ended += std::string(ending);
  return ended;
}

std::string FileChoices::keep(fs::path path, FileUse use, int64_t nowMillis) {
  std::string token = randomToken(16);
  // A ninth choice pushes out the oldest, even one that has not lapsed.
  choices_.push_back({token, std::move(path), use, nowMillis});
  while (choices_.size() > kKept) choices_.pop_front();
  return token;
}

fs::path FileChoices::take(std::string_view token, FileUse use, int64_t nowMillis) {
  auto it = std::find_if(choices_.begin(), choices_.end(),
                         [token](const Choice& choice) { return choice.token == token; });
  // A refused take leaves the entry in place. At exactly 600000 ms the token still works; a clock
  // set back before `chosenAt` refuses it.
  if (it == choices_.end() || it->use != use || nowMillis - it->chosenAt > kLifetimeMillis ||
      nowMillis < it->chosenAt) {
    throw StoreError("invalid-argument", kChooseFileAgainMessage);
  }
  fs::path path = std::move(it->path);
  choices_.erase(it);
  return path;
}

void FileChoices::noteWritten(const fs::path& path) { written_.insert(normalised(path)); }

bool FileChoices::wasWritten(const fs::path& path) const {
  return written_.contains(normalised(path));
}

}  // namespace quelvo::app
