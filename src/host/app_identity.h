// The program's fixed identity and the names of its files and origin. Constants only.
#ifndef QUELVO_HOST_APP_IDENTITY_H_
#define QUELVO_HOST_APP_IDENTITY_H_

namespace quelvo::host {

inline constexpr char kProductName[] = "Quelvo";
// Also the name of the data folder.
inline constexpr char kAppIdentifier[] = "com.quelvo.desktop";
inline constexpr char kAppVersion[] = QUELVO_VERSION;

inline constexpr char kDatabaseFileName[] = "quelvo.db";
// The web view's own storage (local storage of the page) inside the data folder.
inline constexpr char kWebStorageFolderName[] = "webview";

// The interface is served from quelvo://app/, an origin of its own.
inline constexpr char kAppScheme[] = "quelvo";
inline constexpr char kAppHost[] = "app";
inline constexpr char kEntryUrl[] = "quelvo://app/index.html";

}  // namespace quelvo::host

#endif  // QUELVO_HOST_APP_IDENTITY_H_
