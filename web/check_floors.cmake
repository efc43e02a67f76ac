# Fails when an interface folder imports from a folder on a higher floor.
#   cmake -DWEB_DIR=<web> -DFLOORS="|store=|ui=store|…" -P check_floors.cmake
# FLOORS lists every folder with the folders it may import from (comma-separated), as
# web/CMakeLists.txt declares them; a folder missing from the list is an error too. Imports
# are the relative specifiers ("./…", "../…") of import statements and import() calls in .ts
# and .tsx files, resolved from the importing file, so a nested file is judged by where its
# imports land.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" entries "${FLOORS}")
set(declared "")
set(problems "")
foreach(entry ${entries})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(LENGTH parts count)
  set(uses "")
  if(count GREATER 1)
    list(GET parts 1 used)
    string(REPLACE "," ";" uses "${used}")
  endif()
  list(APPEND declared ${folder})
  list(JOIN uses ", " allowed)
  file(GLOB_RECURSE files ${WEB_DIR}/${folder}/*.ts ${WEB_DIR}/${folder}/*.tsx)
  foreach(file ${files})
    get_filename_component(dir ${file} DIRECTORY)
    file(RELATIVE_PATH shown ${WEB_DIR} ${file})
    file(STRINGS ${file} lines REGEX "(from |import ?\\(?)['\"]\\.\\.?/")
    foreach(line ${lines})
      string(REGEX MATCHALL "(from |import ?\\(?)['\"]\\.\\.?/[^'\"]*['\"]" specifiers "${line}")
      foreach(specifier ${specifiers})
        # The folder of web/ the specifier lands in, however deep the importing file is.
        string(REGEX REPLACE "^[^'\"]*['\"](.*)['\"]$" "\\1" relative "${specifier}")
        get_filename_component(landing "${relative}" ABSOLUTE BASE_DIR ${dir})
        file(RELATIVE_PATH inside ${WEB_DIR} ${landing})
        if(IS_DIRECTORY ${landing})
          set(inside "${inside}/")  # a folder's index
        endif()
        string(REGEX REPLACE "/.*" "" target "${inside}")
        if(inside MATCHES "^\\.\\.(/|$)")
          list(APPEND problems "${shown} imports ${relative}, outside web/")
        elseif(NOT inside MATCHES "/")
          list(APPEND problems "${shown} imports ${relative}, at the top of web/, on no floor")
        elseif(NOT target STREQUAL folder AND NOT target IN_LIST uses)
          list(APPEND problems "${shown} imports ../${target}/ (${folder} may use: ${allowed})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# Every folder holding interface code must have its floor; assets and build output have none.
file(GLOB children LIST_DIRECTORIES true ${WEB_DIR}/*)
foreach(child ${children})
  get_filename_component(name ${child} NAME)
  if(IS_DIRECTORY ${child} AND NOT name IN_LIST declared
     AND NOT name MATCHES "^(node_modules|dist|public)$")
    list(APPEND problems "${name}/ is not declared in web/CMakeLists.txt")
  endif()
endforeach()

if(problems)
  list(REMOVE_DUPLICATES problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Las carpetas de la interfaz importan hacia arriba:\n  ${text}")
endif()
