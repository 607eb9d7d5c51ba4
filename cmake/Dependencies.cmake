# Third-party libraries, each behind one target of ours (dep::name), so the browser build
# can provide them differently from the desktop build.

if(EMSCRIPTEN)
  # Never put /usr/include on the browser build's include path: glibc's headers would shadow
  # emscripten's. Link just the header-only libraries into a private folder instead.
  set(web_include "${CMAKE_BINARY_DIR}/web-include")
  file(MAKE_DIRECTORY "${web_include}")
  foreach(lib glm nlohmann tweeny stb)
    if(NOT EXISTS "${web_include}/${lib}")
      file(CREATE_LINK "/usr/include/${lib}" "${web_include}/${lib}" SYMBOLIC)
    endif()
  endforeach()
  foreach(lib glm json tweeny stb)
    add_library(dep_${lib} INTERFACE)
    target_include_directories(dep_${lib} SYSTEM INTERFACE "${web_include}")
    add_library(dep::${lib} ALIAS dep_${lib})
  endforeach()
  return()
endif()

find_package(glm REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
find_path(STB_INCLUDE_DIR stb/stb_truetype.h REQUIRED)

add_library(dep_glm INTERFACE)
target_link_libraries(dep_glm INTERFACE glm::glm)
add_library(dep::glm ALIAS dep_glm)

add_library(dep_json INTERFACE)
target_link_libraries(dep_json INTERFACE nlohmann_json::nlohmann_json)
add_library(dep::json ALIAS dep_json)

add_library(dep_tweeny INTERFACE)
target_include_directories(dep_tweeny SYSTEM INTERFACE "${TWEENY_INCLUDE_DIR}")
add_library(dep::tweeny ALIAS dep_tweeny)

add_library(dep_stb INTERFACE)
target_include_directories(dep_stb SYSTEM INTERFACE "${STB_INCLUDE_DIR}")
add_library(dep::stb ALIAS dep_stb)

find_package(SQLite3 REQUIRED)

if(DOGRUN_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(DOGRUN_BUILD_BENCH AND NOT DOGRUN_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
