// Private files: everything the program keeps in its data folder holds the practice's patients,
// so it is readable by the computer account that runs the program only. Folders are made 0700
// and files 0600; files written by earlier versions are tightened at start. On Windows the
// user's own profile folder already keeps other accounts out, and these do nothing.
// Thread-safe (they touch only the file system).
#ifndef QUELVO_CORE_DB_PRIVATE_FILES_H_
#define QUELVO_CORE_DB_PRIVATE_FILES_H_

#include <filesystem>

namespace quelvo {

// Makes `path` its owner's only: 0700 for a folder, 0600 for a file. A link is left alone (what
// it points to may not be ours), and so is a failure: the file stays as usable as it was.
void keepOwnerOnly(const std::filesystem::path& path) noexcept;

// Creates `path` as an empty file readable by its owner only, unless something is there: a new
// database or copy then starts private, before a byte of it is written.
void createOwnerOnlyFile(const std::filesystem::path& path) noexcept;

// keepOwnerOnly of the data folder and of everything inside it, at any depth.
void tightenDataFolder(const std::filesystem::path& dataDir) noexcept;

// From now on every file and folder this process creates is its owner's only (the umask).
void restrictNewFiles() noexcept;

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_PRIVATE_FILES_H_
