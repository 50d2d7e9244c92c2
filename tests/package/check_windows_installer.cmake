# cmake -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DWORK=<directory>
#       -DWINE64=<wine64> -DWINESERVER=<wineserver> -DVERSION=<version>
#       -DANSWERS=<input> -DEXPECTED=<output> -P check_windows_installer.cmake
# Makes the installer, and in a Wine prefix of its own under WORK, once with
# the program on every user's PATH and once on the current user's: installs it
# silently; checks the files, the Start-menu shortcut, the uninstall entry and
# PATH; runs the program by its name as a user would, on ANSWERS, which must
# give the bytes of EXPECTED; uninstalls it silently and checks that nothing of
# it is left: no folder, shortcut, registry key or PATH entry.
cmake_minimum_required(VERSION 3.25)

set(ENV{WINEPREFIX} "${WORK}/wine")
set(ENV{WINEDEBUG} -all)
set(drive "${WORK}/wine/drive_c")
set(folder "C:\\Apps\\zodiac")
set(shortcuts "${drive}/ProgramData/Microsoft/Windows/Start Menu/Programs/zodiac")
set(uninstall_key "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zodiac")
set(vendor_key "HKLM\\Software\\The zodiac developers")
set(environment_key_ALL "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment")
set(environment_key_USER "HKCU\\Environment")

# What Wine starts may outlive a command, so its output goes to files, never
# to a pipe that would keep the command waiting.
function(wine result)
  execute_process(COMMAND "${WINE64}" ${ARGN}
    INPUT_FILE "${wine_input}" OUTPUT_FILE "${WORK}/wine.out" ERROR_FILE "${WORK}/wine.err"
    RESULT_VARIABLE status)
  file(READ "${WORK}/wine.out" output)
  set(${result} "${status}" PARENT_SCOPE)
  set(${result}_output "${output}" PARENT_SCOPE)
endfunction()

# Waits for every process of the prefix, such as the uninstaller's copy of itself.
function(settle)
  execute_process(COMMAND "${WINESERVER}" -w OUTPUT_QUIET ERROR_QUIET)
endfunction()

# Milliseconds since the epoch.
function(now result)
  string(TIMESTAMP microseconds "%s%f" UTC)
  math(EXPR milliseconds "${microseconds} / 1000")
  set(${result} "${milliseconds}" PARENT_SCOPE)
endfunction()

function(fail message)
  execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
  message(FATAL_ERROR "${message}")
endfunction()

# The PATH value of a registry key, or "(none)".
function(path_value key result)
  wine(status reg query "${key}" /v PATH)
  if(NOT status EQUAL 0)
    set(${result} "(none)" PARENT_SCOPE)
  elseif(status_output MATCHES "PATH +REG_[A-Z_]+ +([^\r\n]*)")
    set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    fail("cannot read PATH from ${key}: ${status_output}")
  endif()
endfunction()

execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(wine_input /dev/null)

execute_process(COMMAND "${CPACK}" -G NSIS --config "${CONFIG}" -B "${WORK}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB installer "${WORK}/*.exe")
list(LENGTH installer count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  fail("cpack -G NSIS made ${count} installers (${status}): ${output}")
endif()

wine(status wineboot --init)
foreach(scope IN ITEMS ALL USER)
  set(environment_key "${environment_key_${scope}}")
  path_value("${environment_key}" path_before)

  now(started)
  wine(status "${installer}" /S /PATH=${scope} "/D=${folder}")
  settle()
  now(finished)
  math(EXPR milliseconds "${finished} - ${started}")
  message(STATUS "/PATH=${scope}: installed silently in ${milliseconds} ms, until Wine was idle")
  if(NOT status EQUAL 0)
    fail("the installer exited with ${status}")
  endif()

  foreach(installed IN ITEMS "Apps/zodiac/bin/zodiac.exe" "Apps/zodiac/README.md"
                             "Apps/zodiac/LICENSE" "Apps/zodiac/Uninstall.exe")
    if(NOT EXISTS "${drive}/${installed}")
      fail("the installer did not install C:\\${installed}")
    endif()
  endforeach()
  if(NOT EXISTS "${shortcuts}/zodiac.lnk")
    fail("the installer made no Start-menu shortcut to the program")
  endif()
  wine(status reg query "${uninstall_key}")
  if(NOT status EQUAL 0 OR NOT status_output MATCHES "Publisher +REG_SZ +The zodiac developers"
     OR NOT status_output MATCHES "DisplayVersion +REG_SZ +${VERSION}")
    fail("the uninstall entry lacks its publisher or version: ${status_output}")
  endif()
  wine(status reg query "${vendor_key}")
  if(NOT status EQUAL 0)
    fail("the installer recorded no folder under ${vendor_key}")
  endif()
  path_value("${environment_key}" path_installed)
  if(path_before STREQUAL "(none)")
    set(path_expected "${folder}\\bin")
  else()
    set(path_expected "${path_before};${folder}\\bin")
  endif()
  if(NOT path_installed STREQUAL path_expected)
    fail("PATH in ${environment_key} is \"${path_installed}\", not \"${path_expected}\"")
  endif()

  # By its name, through the new PATH.
  set(wine_input "${ANSWERS}")
  wine(status cmd /c zodiac)
  set(wine_input /dev/null)
  file(COPY_FILE "${WORK}/wine.out" "${WORK}/output")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/output" "${EXPECTED}"
                  RESULT_VARIABLE different)
  if(NOT status EQUAL 0 OR different)
    fail("the installed zodiac exited with ${status} having written ${WORK}/output, "
         "not the bytes of ${EXPECTED}")
  endif()

  now(started)
  wine(status "${folder}\\Uninstall.exe" /S)
  settle()
  now(finished)
  math(EXPR milliseconds "${finished} - ${started}")
  message(STATUS "/PATH=${scope}: uninstalled silently in ${milliseconds} ms, until Wine was idle")

  if(EXISTS "${drive}/Apps/zodiac")
    file(GLOB_RECURSE left RELATIVE "${drive}" "${drive}/Apps/zodiac/*")
    fail("the uninstaller left the folder ${folder} behind: ${left}")
  endif()
  if(EXISTS "${shortcuts}")
    fail("the uninstaller left the Start-menu folder behind")
  endif()
  foreach(key IN ITEMS "${uninstall_key}" "${vendor_key}")
    wine(status reg query "${key}")
    if(status EQUAL 0)
      fail("the uninstaller left the registry key ${key} behind")
    endif()
  endforeach()
  path_value("${environment_key}" path_after)
  if(NOT path_after STREQUAL path_before)
    fail("the uninstaller left PATH in ${environment_key} as \"${path_after}\", not \"${path_before}\"")
  endif()
endforeach()
execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
