# Helpers shared by every folder of the tree.

# -Wmaybe-uninitialized: g++ 12 reports false positives inside std::variant at -O1.
set(BRIVO_WARNINGS -Wall -Wextra -Wno-missing-field-initializers -Wno-maybe-uninitialized)

# Qt headers precompiled once per target that asks for them.
set(BRIVO_QT_PCH <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <QtNetwork/QtNetwork>
    <nlohmann/json.hpp> <qcoro/qcorotask.h> <string> <vector> <functional> <memory>)

# brivo_library(<target> [QT] SOURCES ... DEPS ...)
# A static library of one folder, compiled with the project warnings. QT adds the
# precompiled Qt headers.
function(brivo_library target)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${BRIVO_WARNINGS})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    target_precompile_headers(${target} PRIVATE ${BRIVO_QT_PCH})
  endif()
endfunction()

# brivo_test(<executable> SOURCES ... DEPS ...)
# One GoogleTest executable of an area, with the shared test main, discovered by CTest.
function(brivo_test target)
  if(NOT BRIVO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${BRIVO_WARNINGS})
  target_link_libraries(${target} PRIVATE brivo_testing ${ARG_DEPS})
  target_precompile_headers(${target} PRIVATE ${BRIVO_QT_PCH})
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 120)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt (features, benchmarks).
function(brivo_add_subfolders)
  file(GLOB _folders LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _folders)
  foreach(_folder IN LISTS _folders)
    if(IS_DIRECTORY "${_folder}" AND EXISTS "${_folder}/CMakeLists.txt")
      add_subdirectory("${_folder}")
    endif()
  endforeach()
endfunction()
