# Writes a Qt resource collection listing every file of the built interface under the prefix
# /web, so the host serves ":/web/<path>". Run as: cmake -DDIST=<dir> -DOUT=<file> -P make_qrc.cmake
file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)
set(text "<RCC>\n  <qresource prefix=\"/web\">\n")
foreach(file ${files})
  string(APPEND text "    <file alias=\"${file}\">${DIST}/${file}</file>\n")
endforeach()
string(APPEND text "  </qresource>\n</RCC>\n")
file(WRITE ${OUT} "${text}")
