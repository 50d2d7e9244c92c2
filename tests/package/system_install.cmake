# Included by check_package.cmake. Installs the package on this machine for real,
# which only CI, or a developer who asks, lets the package test do.

# Installs the package `package` with dpkg, runs `zodiac` as found on PATH once on
# `answers`, its output going to `output`, which must then hold the bytes of
# `expected`; then purges the package, whatever happened, and checks that none of
# the files it installed is left, nor any directory but those that other packages
# hold. Refuses to touch an installed zodiac.
function(check_system_install package answers expected output)
  execute_process(COMMAND dpkg-query --show --showformat=\${db:Status-Status} zodiac
                  OUTPUT_VARIABLE status ERROR_QUIET)
  if(status MATCHES "." AND NOT status STREQUAL "not-installed")
    message(FATAL_ERROR "zodiac is already installed here (${status}): the test leaves it alone")
  endif()
  execute_process(COMMAND dpkg --install "${package}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    execute_process(COMMAND dpkg --purge zodiac OUTPUT_QUIET ERROR_QUIET)
    message(FATAL_ERROR "dpkg --install ${package} failed (${status}): ${error}")
  endif()

  set(faults "")
  execute_process(COMMAND dpkg --listfiles zodiac OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" listed "${listed}")
  list(REMOVE_ITEM listed "/.")
  if(NOT "/usr/bin/zodiac" IN_LIST listed)
    string(APPEND faults "\n  dpkg --listfiles does not list /usr/bin/zodiac: ${listed}")
  endif()
  execute_process(COMMAND sh -c "command -v zodiac" OUTPUT_VARIABLE found
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT found STREQUAL "/usr/bin/zodiac")
    string(APPEND faults "\n  zodiac on PATH is \"${found}\", not /usr/bin/zodiac")
  endif()
  execute_process(COMMAND zodiac INPUT_FILE "${answers}" OUTPUT_FILE "${output}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(APPEND faults "\n  zodiac from PATH exited with ${status}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output}" "${expected}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(APPEND faults "\n  zodiac from PATH did not write ${expected}'s bytes")
  endif()

  execute_process(COMMAND dpkg --purge zodiac RESULT_VARIABLE status OUTPUT_QUIET
                  ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    string(APPEND faults "\n  dpkg --purge zodiac failed (${status}): ${error}")
  endif()
  execute_process(COMMAND dpkg-query --show --showformat=\${db:Status-Status} zodiac
                  OUTPUT_VARIABLE status ERROR_QUIET)
  if(status MATCHES "." AND NOT status STREQUAL "not-installed")
    string(APPEND faults "\n  dpkg still knows zodiac after the purge: ${status}")
  endif()
  foreach(path IN LISTS listed)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      execute_process(COMMAND dpkg-query --search "${path}" RESULT_VARIABLE owned
                      OUTPUT_QUIET ERROR_QUIET)
      if(NOT owned EQUAL 0)
        string(APPEND faults "\n  the purge left ${path}/, which no other package holds")
      endif()
    elseif(EXISTS "${path}" OR IS_SYMLINK "${path}")
      string(APPEND faults "\n  the purge left ${path}")
    endif()
  endforeach()
  if(faults)
    message(FATAL_ERROR "installed for real with dpkg:${faults}")
  endif()
  list(LENGTH listed count)
  message(STATUS "Installed with dpkg, run from PATH and purged: none of its ${count} paths left "
                 "but directories of other packages")
endfunction()
