# Helpers shared by every folder of the tree.

# -Wmaybe-uninitialized: g++ 12 reports false positives inside std::variant at -O1.
set(BRIVO_WARNINGS -Wall -Wextra -Wno-missing-field-initializers -Wno-maybe-uninitialized)

# Qt headers precompiled once per target that asks for them.
set(BRIVO_QT_PCH <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <QtNetwork/QtNetwork>
    <nlohmann/json.hpp> <qcoro/qcorotask.h> <string> <vector> <functional> <memory>)

# brivo_library(<target> [QT] [PCH_FROM <target>] SOURCES ... DEPS ...)
# A static library of one folder (or one layer of folders), compiled with the project warnings.
# QT adds the precompiled Qt headers, or reuses those of PCH_FROM (same flags and definitions).
function(brivo_library target)
  cmake_parse_arguments(ARG "QT" "PCH_FROM" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${BRIVO_WARNINGS})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_QT AND ARG_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
  elseif(ARG_QT)
    target_precompile_headers(${target} PRIVATE ${BRIVO_QT_PCH})
  endif()
endfunction()

# brivo_layer_check(<name> ROOT <src> PREFIX <area> LAYERS <layer>... [BELOW <folder>...]
#                   [FORBIDDEN <area>...] FOLDERS_VAR <prefix> SOURCES_VAR <prefix> TARGETS <t>...)
# Before the TARGETS compile, checks that no file of a layer includes a header of a higher layer
# of the same area (nor of a FORBIDDEN area). The folders of layer L are in ${<FOLDERS_VAR>L},
# its sources (relative to the area) in ${<SOURCES_VAR>L}; BELOW folders sit under every layer.
function(brivo_layer_check name)
  cmake_parse_arguments(ARG "" "ROOT;PREFIX;FOLDERS_VAR;SOURCES_VAR"
    "LAYERS;BELOW;FORBIDDEN;TARGETS" ${ARGN})
  set(config "${CMAKE_CURRENT_BINARY_DIR}/${name}.cmake")
  set(text "set(ROOT \"${ARG_ROOT}\")\nset(PREFIX ${ARG_PREFIX})\n")
  string(APPEND text "set(LAYERS ${ARG_LAYERS})\nset(BELOW ${ARG_BELOW})\n")
  string(APPEND text "set(FORBIDDEN ${ARG_FORBIDDEN})\n")
  foreach(layer IN LISTS ARG_LAYERS)
    string(APPEND text "set(LAYER_${layer} ${${ARG_FOLDERS_VAR}${layer}})\n")
    string(APPEND text "set(SOURCES_${layer} ${${ARG_SOURCES_VAR}${layer}})\n")
  endforeach()
  file(CONFIGURE OUTPUT "${config}" CONTENT "${text}")
  file(GLOB_RECURSE watched CONFIGURE_DEPENDS
    "${ARG_ROOT}/${ARG_PREFIX}/*.h" "${ARG_ROOT}/${ARG_PREFIX}/*.cpp")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -DCONFIG=${config} -P "${PROJECT_SOURCE_DIR}/cmake/brivo_layer_check.cmake"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${watched} "${config}" "${PROJECT_SOURCE_DIR}/cmake/brivo_layer_check.cmake"
    COMMENT "Checking the layers of ${ARG_PREFIX}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${stamp}")
  foreach(target IN LISTS ARG_TARGETS)
    add_dependencies(${target} ${name})
  endforeach()
endfunction()

# brivo_test(<executable> [SERIAL] SOURCES ... DEPS ...)
# One GoogleTest executable of an area, with the shared test main, discovered by CTest.
function(brivo_test target)
  if(NOT BRIVO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${BRIVO_WARNINGS})
  target_link_libraries(${target} PRIVATE brivo_testing ${ARG_DEPS})
  target_precompile_headers(${target} PRIVATE ${BRIVO_QT_PCH})
  # SERIAL: tests that load the machine themselves (hostile servers streaming without end) run
  # alone, after the others, so their bounds are measured without the rest of the suite.
  if(ARG_SERIAL)
    set(_serial RUN_SERIAL TRUE)
    set(_timeout 300)
  else()
    set(_serial)
    set(_timeout 120)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT ${_timeout} ${_serial})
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
