// Where a file is written until it is complete (and, for copies, checked): beside its
// destination, unique to this process, and ending in ".parcial" rather than ".db", so no listing
// of copies ever counts it and the start-up sweep can tell it apart. Thread-safe.
#ifndef QUELVO_CORE_DB_TEMPORARY_NAME_H_
#define QUELVO_CORE_DB_TEMPORARY_NAME_H_

#include <filesystem>
#include <string_view>

namespace quelvo {

inline constexpr std::string_view kTemporaryMark = ".parcial";

// "{dest}.{process id}.parcial".
std::filesystem::path temporaryNameFor(const std::filesystem::path& dest);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_TEMPORARY_NAME_H_
