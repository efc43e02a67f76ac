// Settings the build passes to the page (see web/CMakeLists.txt).
interface ImportMetaEnv {
  // "Página de descargas" on the this-computer screen: CMake's QUELVO_DOWNLOADS_PAGE.
  readonly VITE_QUELVO_DOWNLOADS_PAGE?: string;
}
