// The demonstration's data folder, which is never a practice's real one. A folder becomes the
// demonstration's only when it is new or empty; a mark file says so from then on. Each run of
// the demonstration empties it first (the mark stays), so the practice is written fresh around
// today and nothing a visitor did lingers. A folder that holds anything without the mark is
// refused, so no real database can be cleared by mistake. Not thread-safe.
#ifndef QUELVO_CORE_DEMO_DEMO_FOLDER_H_
#define QUELVO_CORE_DEMO_DEMO_FOLDER_H_

#include <filesystem>

namespace quelvo::demo {

inline constexpr char kDemoMarkName[] = "demostracion.txt";

// Creates `folder` (with its parents) or empties it for a new run. Throws std::runtime_error
// with the reason, in Spanish, when the folder holds something that is not the
// demonstration's, or cannot be created or emptied.
void prepareDemoFolder(const std::filesystem::path& folder);

}  // namespace quelvo::demo

#endif  // QUELVO_CORE_DEMO_DEMO_FOLDER_H_
