// The data folder: where the database, its copies and the web view's storage live. It is the
// user's roaming application-data folder joined with the application identifier (on Linux
// $XDG_DATA_HOME or ~/.local/share), unless --data-dir names another. Main thread only.
#ifndef QUELVO_HOST_DATA_FOLDER_H_
#define QUELVO_HOST_DATA_FOLDER_H_

#include <QString>

namespace quelvo::host {

// An absolute path; `overridePath` wins when not empty. The demonstration (`demo`) has a folder
// of its own beside the usual one. Throws HostError when the user's folder cannot be found.
QString resolveDataFolder(const QString& overridePath, bool demo = false);

// Creates the folder with any missing parents. Throws HostError with the system's description.
void createDataFolder(const QString& path);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_DATA_FOLDER_H_
