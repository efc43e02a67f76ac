// Whole files: writing a file the user asked for (an exported report) so that its name only ever
// holds a complete file. The bytes go to a temporary name beside the destination, are flushed
// and closed, and only then is the file renamed over the destination; a write that fails at any
// step (a full disk, a folder without permission) removes the temporary file and leaves what
// was under the destination's name as it was. Thread-safe: no shared state.
#ifndef QUELVO_CORE_DB_WHOLE_FILE_H_
#define QUELVO_CORE_DB_WHOLE_FILE_H_

#include <filesystem>
#include <string_view>

namespace quelvo {

// Writes `bytes` to `dest` as above. Throws HostError "No pude guardar el archivo: …" with
// what failed; "No pude guardar el archivo: es una carpeta." when `dest` names a folder.
void writeWholeFile(const std::filesystem::path& dest, std::string_view bytes);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_WHOLE_FILE_H_
