// Paths as UTF-8 text and back: how file paths travel on the wire and reach SQLite, whatever
// the platform's native path encoding. Pure functions; thread-safe.
#ifndef QUELVO_CORE_DB_PATH_TEXT_H_
#define QUELVO_CORE_DB_PATH_TEXT_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace quelvo {

inline std::string pathToText(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path textToPath(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_PATH_TEXT_H_
