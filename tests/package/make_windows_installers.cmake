# cmake -DPART=make -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DINSTALLER=<exe>
#       -DVERSION=<version> -P make_windows_installers.cmake
# cmake -DPART=earlier -DSOURCE=<source tree> -DGIT=<git> -DCPACK=<cpack>
#       -DINSTALLER=<exe> -P make_windows_installers.cmake
# The installers that windows_installer_test.cpp runs under Wine. PART=make
# makes this build's, and checks its version resource. PART=earlier builds
# commit 21ea836's, the last made with CPack's own script, from SOURCE's
# history, into INSTALLER; without that history (a source release) it says that
# it skipped it.
cmake_minimum_required(VERSION 3.25)

get_filename_component(work "${INSTALLER}" DIRECTORY)
if(PART STREQUAL "make")
  file(REMOVE_RECURSE "${work}")
  execute_process(COMMAND "${CPACK}" -G NSIS --config "${CONFIG}" -B "${work}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB made "${work}/*.exe")
  list(LENGTH made count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack -G NSIS made ${count} installers (${status}): ${output}")
  endif()
  file(RENAME "${made}" "${INSTALLER}")
  # What Properties > Details shows of it, and of the uninstaller it writes.
  file(STRINGS "${INSTALLER}" texts ENCODING UTF-16LE REGEX "zodiac|^[0-9.]+$")
  foreach(text IN ITEMS "Installs and uninstalls zodiac ${VERSION}" "${VERSION}"
                        "The zodiac developers")
    list(FIND texts "${text}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "the installer's version resource lacks \"${text}\"")
    endif()
  endforeach()
  return()
endif()

file(REMOVE_RECURSE "${work}")
set(have_history 1)
if(NOT GIT)
  set(have_history 0)
else()
  execute_process(COMMAND "${GIT}" -C "${SOURCE}" cat-file -e "21ea836^{commit}"
                  RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(missing)
    set(have_history 0)
  endif()
endif()
if(NOT have_history)
  message("skipped: ${SOURCE} has no git history holding commit 21ea836 (a source "
          "release), whose installer the rows over an earlier install need")
  return()
endif()
file(MAKE_DIRECTORY "${work}/source")
execute_process(COMMAND "${GIT}" -C "${SOURCE}" archive -o "${work}/source.tar" 21ea836
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf ../source.tar
                WORKING_DIRECTORY "${work}/source" COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${work}/source" -B "${work}/build"
          "-DCMAKE_TOOLCHAIN_FILE=${work}/source/cmake/mingw-w64-x86_64.cmake"
          -DCMAKE_BUILD_TYPE=Release -DZODIAC_STATIC=ON -DBUILD_TESTING=OFF
  OUTPUT_FILE "${work}/configure.log" ERROR_FILE "${work}/configure.log"
  RESULT_VARIABLE status)
if(status EQUAL 0)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${work}/build" --parallel 3
    OUTPUT_FILE "${work}/build.log" ERROR_FILE "${work}/build.log" RESULT_VARIABLE status)
endif()
if(status EQUAL 0)
  execute_process(COMMAND "${CPACK}" -G NSIS -B "${work}" WORKING_DIRECTORY "${work}/build"
                  OUTPUT_FILE "${work}/cpack.log" ERROR_FILE "${work}/cpack.log"
                  RESULT_VARIABLE status)
endif()
file(GLOB made "${work}/zodiac-*.exe")
if(NOT status EQUAL 0 OR NOT made)
  message(FATAL_ERROR "commit 21ea836 did not build into an installer; see ${work}/*.log")
endif()
file(RENAME "${made}" "${INSTALLER}")
