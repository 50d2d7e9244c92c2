# cmake -DPART=make -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DINSTALLER=<exe>
#       -P check_windows_installer.cmake
# cmake -DPART=scenarios|earlier -DINSTALLER=<exe> -DWORK=<directory>
#       -DWINE64=<wine64> -DWINESERVER=<wineserver> -DVERSION=<version>
#       -DANSWERS=<input> -DEXPECTED=<output>
#       [-DSOURCE=<source tree> -DGIT=<git> -DCPACK=<cpack>]
#       [-DSHARE=<i> -DSHARES=<n>] [-DONLY=<regex>]
#       -P check_windows_installer.cmake
# PART=make makes the installer, which the other parts share, and checks its
# version resource. The others run, each in a Wine prefix of its own under WORK,
# their part of the table of scenarios at the end: PART=scenarios the SHARE-th
# of SHARES shares of it, so that several runs at once share it out, and
# PART=earlier those over an earlier installer. Each scenario starts from PATH
# values of its own; it installs
# silently, as typed at a console, and uninstalls as the system's list of
# programs does. After each install it checks the files, the Start-menu
# shortcut, the one uninstall entry, in the list of programs of the user or of
# the machine, and PATH, which must be what it was plus one entry, of the type it
# was; it runs the program by its name as a user would, on ANSWERS, which must
# give the bytes of EXPECTED. After uninstalling, PATH must be exactly what it
# was, and no file, folder, shortcut or registry key of the program be left; at
# the end, no registry value or key anywhere may name it. PART=earlier runs the
# scenarios that start from an install made by the installer of commit 21ea836,
# the last made with CPack's own script, which it builds from SOURCE's history;
# without that history (a source release) it says that it skipped them. ONLY
# runs the scenarios whose names it matches.
cmake_minimum_required(VERSION 3.25)

set(ENV{WINEPREFIX} "${WORK}/wine")
set(ENV{WINEDEBUG} -all)
# Wine would also put the Start-menu shortcuts on the desktop of the machine.
set(ENV{WINEDLLOVERRIDES} winemenubuilder.exe=d)
set(drive "${WORK}/wine/drive_c")
# The Start menu's folder of every user's and of the current user's, with
# <user> for the user's name.
set(shortcuts_HKLM "ProgramData/Microsoft/Windows/Start Menu/Programs/zodiac")
set(shortcuts_HKCU "users/<user>/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/zodiac")
# As reg prints them, for every user (HKLM) and for the current one (HKCU).
foreach(hive IN ITEMS HKLM HKCU)
  set(root "HKEY_LOCAL_MACHINE")
  if(hive STREQUAL "HKCU")
    set(root "HKEY_CURRENT_USER")
  endif()
  set(uninstall_keys_${hive} "${root}\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")
  set(vendor_key_${hive} "${root}\\Software\\The zodiac developers")
endforeach()
set(environment_key_ALL
    "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\Environment")
set(environment_key_USER "HKEY_CURRENT_USER\\Environment")

# What Wine starts may outlive a command, so its output goes to files, never
# to a pipe that would keep the command waiting. Under load, Wine now and then
# fails to start a program ("Application could not be started"); nothing of it
# ran then, and every command here may run again, so it is run again.
function(wine result)
  foreach(attempt RANGE 1 3)
    execute_process(COMMAND "${WINE64}" ${ARGN}
      INPUT_FILE "${wine_input}" OUTPUT_FILE "${WORK}/wine.out" ERROR_FILE "${WORK}/wine.err"
      RESULT_VARIABLE status)
    file(READ "${WORK}/wine.out" output)
    file(READ "${WORK}/wine.err" errors)
    if(NOT "${output}${errors}" MATCHES "Application could not be started")
      break()
    endif()
    message(STATUS "${scenario}: Wine could not start a program of \"${ARGN}\" (${errors})")
  endforeach()
  set(${result} "${status}" PARENT_SCOPE)
  set(${result}_output "${output}" PARENT_SCOPE)
  set(${result}_errors "${errors}" PARENT_SCOPE)
endfunction()

# Runs the lines of `text` with cmd, as a batch file typed at a console: one
# start of Wine for many commands, quotes and all.
function(run_batch result text)
  file(WRITE "${WORK}/commands.bat" "${text}")
  string(REPLACE "/" "\\" batch "Z:${WORK}/commands.bat")
  wine(status cmd /c "${batch}")
  set(${result} "${status}" PARENT_SCOPE)
  set(${result}_output "${status_output}" PARENT_SCOPE)
  set(${result}_errors "${status_errors}" PARENT_SCOPE)
endfunction()

# Milliseconds since the epoch.
function(now result)
  string(TIMESTAMP microseconds "%s%f" UTC)
  math(EXPR milliseconds "${microseconds} / 1000")
  set(${result} "${milliseconds}" PARENT_SCOPE)
endfunction()

# Ends the test with a message given in one or more parts, each kept whole.
function(fail)
  set(text "")
  math(EXPR last "${ARGC} - 1")
  foreach(part RANGE ${last})
    string(APPEND text "${ARGV${part}}")
  endforeach()
  execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
  message(FATAL_ERROR "${scenario}: ${text}")
endfunction()

# Reads what the checks look at in the registry: into path_ALL and path_USER,
# the PATH value of every user and of the current user as "<type> <value>", or
# "(none)", and, where raw_checked is set, into raw_USER the current user's as
# reg exports it, every character of it (reg query stops at a null); into
# programs_HKLM and
# programs_HKCU, the lists of programs of the machine and of the current user;
# into vendor_HKLM and vendor_HKCU, the publisher's keys.
function(read_registry)
  string(REPLACE "/" "\\" exported "Z:${WORK}/environment.reg")
  set(queries "")
  foreach(key IN ITEMS "${environment_key_ALL}" "${environment_key_USER}")
    string(APPEND queries "@reg query \"${key}\" /v PATH\r\n")
  endforeach()
  if(raw_checked)
    file(REMOVE "${WORK}/environment.reg")
    string(APPEND queries "@reg export \"${environment_key_USER}\" \"${exported}\" /y >nul\r\n")
  endif()
  foreach(hive IN ITEMS HKLM HKCU)
    string(APPEND queries "@echo ==programs_${hive}==\r\n"
                          "@reg query \"${uninstall_keys_${hive}}\" /s\r\n"
                          "@echo ==vendor_${hive}==\r\n"
                          "@reg query \"${vendor_key_${hive}}\" /s\r\n")
  endforeach()
  string(APPEND queries "@echo ==end==\r\n")
  run_batch(status "${queries}")
  set(registry_output "${status_output}${status_errors}" PARENT_SCOPE)
  foreach(scope IN ITEMS ALL USER)
    string(REPLACE "\\" "\\\\" key "${environment_key_${scope}}")
    if(status_output MATCHES "${key}\r?\n +PATH +(REG_[A-Z_]+) +([^\r\n]*)")
      set(path_${scope} "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}" PARENT_SCOPE)
    else()
      set(path_${scope} "(none)" PARENT_SCOPE)
    endif()
  endforeach()
  # The value's lines, which end with a backslash where the next goes on.
  set(lines "")
  if(raw_checked)
    file(STRINGS "${WORK}/environment.reg" lines ENCODING UTF-16LE)
  endif()
  set(raw "(none)")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\"[Pp][Aa][Tt][Hh]\"=")
      set(raw "")
    endif()
    if(NOT raw STREQUAL "(none)")
      string(STRIP "${line}" line)
      string(APPEND raw "${line}")
      if(NOT raw MATCHES "\\\\$")
        break()
      endif()
    endif()
  endforeach()
  set(raw_USER "${raw}" PARENT_SCOPE)
  foreach(hive IN ITEMS HKLM HKCU)
    foreach(tree IN ITEMS programs vendor)
      if(status_output MATCHES "==${tree}_${hive}==\r?\n(.*)")
        string(REGEX REPLACE "\r?\n==[a-z_A-Z]+==.*" "" text "${CMAKE_MATCH_1}")
        set(${tree}_${hive} "${text}" PARENT_SCOPE)
      else()
        fail("reg printed no ${tree}_${hive}: ${status_output}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Sets the PATH values of every user and of the current user to `all` and `user`,
# each "<type> <value>", or deletes it: "(none)". A value "HEX <text>" is a
# REG_EXPAND_SZ one whose '|' stand for null characters, which only reg import
# can write.
function(set_paths all user)
  set(commands "")
  foreach(scope IN ITEMS ALL USER)
    string(TOLOWER "${scope}" value)
    set(value "${${value}}")
    if(value STREQUAL "(none)")
      string(APPEND commands "@reg delete \"${environment_key_${scope}}\" /v PATH /f\r\n")
    elseif(value MATCHES "^HEX (.*)$")
      # An ANSI .reg file gives its values' bytes as ANSI characters, which
      # reg widens.
      string(HEX "${CMAKE_MATCH_1}" hex)
      string(REPLACE "7c" "00" hex "${hex}")
      string(REGEX REPLACE "(..)" "\\1," bytes "${hex}")
      file(WRITE "${WORK}/path.reg" "REGEDIT4\r\n\r\n[${environment_key_${scope}}]\r\n"
                                    "\"Path\"=hex(2):${bytes}00\r\n")
      string(REPLACE "/" "\\" imported "Z:${WORK}/path.reg")
      string(APPEND commands "@reg delete \"${environment_key_${scope}}\" /v PATH /f\r\n"
                             "@reg import \"${imported}\"\r\n")
    else()
      string(REGEX MATCH "^(REG_[A-Z_]+) (.*)$" ignored "${value}")
      set(type "${CMAKE_MATCH_1}")
      # A batch file's %, and backslashes before a closing quote, stand doubled.
      string(REPLACE "%" "%%" text "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "(\\\\+)$" "\\1\\1" text "${text}")
      string(APPEND commands "@reg add \"${environment_key_${scope}}\" /v PATH "
                             "/t ${type} /d \"${text}\" /f\r\n")
    endif()
  endforeach()
  run_batch(status "${commands}")
endfunction()

# A PATH value, "<type> <value>" or "(none)", with `entry` added as the
# installer must add it: last, and after a final ';' with one of its own.
function(path_with value entry result)
  if(value STREQUAL "(none)")
    set(${result} "REG_EXPAND_SZ ${entry}" PARENT_SCOPE)
  elseif(value MATCHES "^REG_[A-Z_]+ $")
    set(${result} "${value}${entry}" PARENT_SCOPE)
  elseif(value MATCHES ";$")
    set(${result} "${value}${entry};" PARENT_SCOPE)
  else()
    set(${result} "${value};${entry}" PARENT_SCOPE)
  endif()
endfunction()

# Everything on drive C: but Windows itself and the temporary folders, where
# the uninstaller leaves its running copy for Windows to delete at the next start.
function(drive_contents result)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${drive}" "${drive}/*")
  list(FILTER entries EXCLUDE REGEX "^windows/|/Temp(/|$)")
  list(SORT entries)
  set(${result} "${entries}" PARENT_SCOPE)
endfunction()

# The lines of the registry's files that name the program, but for PATH values,
# which are checked whole. The server writes the files when it ends.
function(registry_mentions result)
  set(mentions "")
  foreach(hive IN ITEMS system.reg user.reg)
    file(STRINGS "${WORK}/wine/${hive}" lines REGEX "[Zz][Oo][Dd][Ii][Aa][Cc]")
    list(FILTER lines EXCLUDE REGEX "^\"[Pp][Aa][Tt][Hh]\"=")
    list(APPEND mentions ${lines})
  endforeach()
  set(${result} "${mentions}" PARENT_SCOPE)
endfunction()

# Runs `installer` with `arguments` as typed at a console, quotes and all; it
# must exit with `expected`, or with anything but 0 if that is "refused".
function(install installer arguments expected)
  string(REPLACE "/" "\\" installer_path "Z:${installer}")
  now(started)
  run_batch(status "@\"${installer_path}\" ${arguments}\r\n")
  now(finished)
  math(EXPR milliseconds "${finished} - ${started}")
  message(STATUS "${scenario}: ran the installer with ${arguments} in ${milliseconds} ms: ${status}")
  if((expected STREQUAL "refused" AND status EQUAL 0) OR
     (NOT expected STREQUAL "refused" AND NOT status EQUAL expected))
    fail("the installer run with ${arguments} exited with ${status}, not ${expected}; "
         "Wine printed: ${status_output}${status_errors}")
  endif()
endfunction()

# Checks that the program is installed in `folder` (C:\...) alone, registered in
# the list of programs of `hive` (HKLM or HKCU) alone, and that the PATH of
# `scope` (ALL, USER or NONE) is what it was before plus its bin\.
function(check_installed folder scope hive)
  string(REGEX REPLACE "^C:\\\\" "" relative "${folder}")
  string(REPLACE "\\" "/" relative "${relative}")

  # Exactly what was there before, the install's files and folders and the shortcut.
  set(expected ${contents_before})
  set(parent "")
  string(REPLACE "/" ";" parts "${relative}")
  foreach(part IN LISTS parts)
    string(APPEND parent "${part}")
    list(APPEND expected "${parent}")
    string(APPEND parent "/")
  endforeach()
  foreach(installed IN ITEMS bin bin/zodiac.exe README.md LICENSE Uninstall.exe)
    list(APPEND expected "${relative}/${installed}")
  endforeach()
  list(APPEND expected "${shortcuts_${hive}}" "${shortcuts_${hive}}/zodiac.lnk")
  list(REMOVE_DUPLICATES expected)
  list(SORT expected)
  drive_contents(contents)
  if(NOT contents STREQUAL expected)
    set(extra ${contents})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${contents})
    fail("installed in ${folder}, drive C: has what it should not: \"${extra}\", "
         "and lacks \"${missing}\"")
  endif()

  # The uninstaller shows what it is in Properties > Details.
  file(STRINGS "${drive}/${relative}/Uninstall.exe" texts ENCODING UTF-16LE
       REGEX "^Installs and uninstalls zodiac ")
  if(NOT texts STREQUAL "Installs and uninstalls zodiac ${VERSION}")
    fail("the uninstaller's version resource does not describe it: \"${texts}\"")
  endif()

  # One entry in the list of programs, which knows its folder, icon and size;
  # none in the other list.
  read_registry()
  set(other HKCU)
  if(hive STREQUAL "HKCU")
    set(other HKLM)
  endif()
  string(REGEX MATCHALL "DisplayName +REG_SZ +zodiac\r?\n" entries "${programs_${hive}}")
  list(LENGTH entries count)
  if(NOT count EQUAL 1 OR programs_${other} MATCHES "zodiac" OR vendor_${other} MATCHES "zodiac")
    fail("the list of programs of ${hive} has ${count} entries for zodiac, not one, or "
         "${other} has one; reg printed: ${registry_output}")
  endif()
  string(REGEX MATCH "\\\\Uninstall\\\\zodiac\r?\n(( +[^\r\n]+\r?\n)+)" ignored
         "${programs_${hive}}")
  set(entry "${CMAKE_MATCH_1}")
  string(REPLACE "\\" "\\\\" folder_pattern "${folder}")
  foreach(value IN ITEMS "Publisher +REG_SZ +The zodiac developers"
                         "DisplayVersion +REG_SZ +${VERSION}"
                         "DisplayIcon +REG_SZ +${folder_pattern}\\\\bin\\\\zodiac.exe"
                         "InstallLocation +REG_SZ +${folder_pattern}"
                         "UninstallString +REG_SZ +\"${folder_pattern}\\\\Uninstall.exe\""
                         "EstimatedSize +REG_DWORD +0x0*[1-9a-f][0-9a-f]*")
    if(NOT entry MATCHES "${value}\r?\n")
      fail("the uninstall entry has no value matching \"${value}\": ${entry}")
    endif()
  endforeach()
  if(NOT vendor_${hive} MATCHES "\\\\zodiac\r?\n +\\(Default\\) +REG_SZ +${folder_pattern}\r?\n")
    fail("${vendor_key_${hive}} does not record ${folder}: ${vendor_${hive}}")
  endif()

  foreach(each IN ITEMS ALL USER)
    set(expected_path "${path_before_${each}}")
    if(each STREQUAL scope)
      path_with("${expected_path}" "${folder}\\bin" expected_path)
    endif()
    if(NOT path_${each} STREQUAL expected_path)
      fail("installed in ${folder}, PATH in ${environment_key_${each}} is \"${path_${each}}\", "
           "not \"${expected_path}\"")
    endif()
  endforeach()
  if(NOT scope STREQUAL "USER" AND NOT raw_before_USER STREQUAL "" AND
     NOT raw_USER STREQUAL raw_before_USER)
    fail("installed in ${folder}, the current user's PATH is ${raw_USER}, not ${raw_before_USER}")
  endif()

  # By its name, through the new PATH, where Wine reads all of it: Wine 8 takes
  # no more than 1,023 characters of each PATH value into a new environment.
  string(LENGTH "${path_before_${scope}}" length)
  if(NOT scope STREQUAL "NONE" AND length LESS 1000)
    set(wine_input "${ANSWERS}")
    # Under load a new Wine process may now and then start with the PATH of before
    # the install, though the registry holds it changed (checked above): cmd then
    # finds no zodiac, and is asked again.
    foreach(attempt RANGE 1 3)
      wine(status cmd /c zodiac)
      if(NOT "${status_errors}" MATCHES "Can't recognize 'zodiac'")
        break()
      endif()
      message(STATUS "${scenario}: cmd found no zodiac on PATH yet")
      execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 2)
    endforeach()
    file(COPY_FILE "${WORK}/wine.out" "${WORK}/output")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/output" "${EXPECTED}"
                    RESULT_VARIABLE different)
    if(NOT status EQUAL 0 OR different)
      fail("the installed zodiac exited with ${status} having written ${WORK}/output, "
           "not the bytes of ${EXPECTED}")
    endif()
  endif()
endfunction()

# Checks that nothing of the program is installed, and PATH is as it was.
function(check_nothing_installed)
  drive_contents(contents)
  if(NOT contents STREQUAL contents_before)
    list(REMOVE_ITEM contents ${contents_before})
    fail("drive C: holds \"${contents}\", which it did not")
  endif()
  read_registry()
  foreach(hive IN ITEMS HKLM HKCU)
    if(programs_${hive} MATCHES "\\\\Uninstall\\\\zodiac\r?\n" OR
       vendor_${hive} MATCHES "zodiac")
      fail("${hive} has an uninstall entry or the publisher's key of zodiac: "
           "${programs_${hive}}${vendor_${hive}}")
    endif()
  endforeach()
  foreach(scope IN ITEMS ALL USER)
    if(NOT path_${scope} STREQUAL path_before_${scope})
      fail("PATH in ${environment_key_${scope}} is \"${path_${scope}}\", "
           "not \"${path_before_${scope}}\"")
    endif()
  endforeach()
  if(NOT raw_before_USER STREQUAL "" AND NOT raw_USER STREQUAL raw_before_USER)
    fail("the current user's PATH is ${raw_USER}, not ${raw_before_USER}")
  endif()
endfunction()

# Uninstalls the program from `folder` as the list of programs does, and checks
# that it took back all it made. The uninstaller hands over to a copy of itself
# and ends at once; the copy's last act is to delete the folder, which tells
# when it is done.
function(uninstall folder)
  now(started)
  wine(status "${folder}\\Uninstall.exe" /S)
  if(NOT status EQUAL 0)
    fail("the uninstaller exited with ${status}; Wine printed: ${status_output}${status_errors}")
  endif()
  foreach(attempt RANGE 300)
    drive_contents(contents)
    if(contents STREQUAL contents_before)
      break()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.1)
  endforeach()
  now(finished)
  math(EXPR milliseconds "${finished} - ${started}")
  message(STATUS "${scenario}: uninstalled in ${milliseconds} ms")
  check_nothing_installed()
endfunction()

# Runs the uninstaller of `folder` in place, where its exit status shows, as
# the program runs: it must fail, having removed nothing.
function(uninstall_refused folder)
  run_batch(status "@\"${folder}\\Uninstall.exe\" /S _?=${folder}\r\n")
  message(STATUS "${scenario}: the uninstaller exited with ${status}")
  if(status EQUAL 0)
    fail("the uninstaller removed zodiac as it ran; Wine printed: "
         "${status_output}${status_errors}")
  endif()
endfunction()

# Starts the installed program from `folder`, reading a pipe that stays empty
# until stop_program ends it, and waits until it has asked its first question.
# Nothing of it holds this command's output, which it would keep waiting.
function(start_program folder)
  file(REMOVE "${WORK}/running.out" "${WORK}/running.pid" "${WORK}/running.end")
  execute_process(COMMAND sh -c [=[
    { { sleep 120 & echo $! >"$1"; wait; } |
        { "$2" "$3" >"$4" 2>&1; echo ended >"$5"; }; } >/dev/null 2>&1 &
  ]=] sh "${WORK}/running.pid" "${WINE64}" "${folder}\\bin\\zodiac.exe" "${WORK}/running.out"
    "${WORK}/running.end" INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET)
  foreach(attempt RANGE 300)
    if(EXISTS "${WORK}/running.out")
      file(SIZE "${WORK}/running.out" size)
      if(size GREATER 0)
        return()
      endif()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.1)
  endforeach()
  fail("zodiac.exe in ${folder} did not start")
endfunction()

# Ends the input of the program that start_program started, and waits for it
# to end.
function(stop_program)
  file(READ "${WORK}/running.pid" pid)
  string(STRIP "${pid}" pid)
  execute_process(COMMAND kill "${pid}")
  foreach(attempt RANGE 300)
    if(EXISTS "${WORK}/running.end")
      return()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.1)
  endforeach()
  fail("zodiac.exe did not end at the end of its input")
endfunction()

# scenario(<name> USER <PATH> SYSTEM <PATH> STEPS <step>...)
# Sets the current user's and every user's PATH to the values of the variables
# named, then takes the steps:
# - an installer's arguments, "=>" (or "=>2", the exit status it must give), the
#   folder that it must leave the program installed in, whose PATH it must have
#   added that folder's bin\ to (ALL, USER or NONE), and whose list of programs
#   it must be in (HKLM, every user's, or HKCU, the current user's); in a folder,
#   %LOCALAPPDATA% stands for the current user's;
# - an installer's arguments, "=> refused": it must fail, leaving all as it was;
# - "earlier" and an installer's arguments: commit 21ea836's installer installs;
# - "grow <text>": the current user's PATH gets the entries <text> at its end,
#   as a user may add them long after installing;
# - "uninstall", or "uninstall refused", which must fail, leaving all as it was;
# - "run" and "stop": the installed program starts, waiting for an answer, and
#   ends;
# - "delete <folder>", as a user may delete the installed folder by hand.
function(scenario name)
  # Every SHARES-th scenario of the table, from the SHARE-th on, is this run's.
  math(EXPR index "${scenario_count} + 1")
  set(scenario_count ${index} PARENT_SCOPE)
  math(EXPR share "(${index} - 1) % ${SHARES} + 1")
  if(NOT share EQUAL SHARE OR (DEFINED ONLY AND NOT name MATCHES "${ONLY}"))
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "USER;SYSTEM" "STEPS")
  set(scenario "${name}")
  # Every character of the current user's PATH is compared where reg query
  # cannot show them all; elsewhere, what it shows is enough.
  set(raw_checked 0)
  if("${${arg_USER}}" MATCHES "^HEX ")
    set(raw_checked 1)
  endif()
  set_paths("${${arg_SYSTEM}}" "${${arg_USER}}")
  read_registry()
  set(start "")
  foreach(scope IN ITEMS ALL USER)
    set(path_before_${scope} "${path_${scope}}")
    if(path_${scope} MATCHES "^(REG_[A-Z_]+) (.*)$")
      string(LENGTH "${CMAKE_MATCH_2}" length)
      string(APPEND start " ${scope}, ${length} characters of ${CMAKE_MATCH_1};")
    else()
      string(APPEND start " ${scope}, none;")
    endif()
  endforeach()
  set(raw_before_USER "")
  if(raw_checked)
    set(raw_before_USER "${raw_USER}")
  endif()
  message(STATUS "${scenario}: starts from PATH${start}")
  if(NOT path_ALL STREQUAL "${${arg_SYSTEM}}" OR
     (NOT path_USER STREQUAL "${${arg_USER}}" AND NOT "${${arg_USER}}" MATCHES "^HEX "))
    fail("PATH was not set as asked: \"${path_ALL}\" and \"${path_USER}\"; reg printed: "
         "${registry_output}")
  endif()
  set(path_before_NONE "")
  drive_contents(contents_before)

  set(installed "")
  foreach(step IN LISTS arg_STEPS)
    string(REPLACE "%LOCALAPPDATA%" "${local_app_data}" step "${step}")
    if(step STREQUAL "uninstall")
      uninstall("${installed}")
      set(installed "")
    elseif(step STREQUAL "uninstall refused")
      uninstall_refused("${installed}")
      check_installed(${installed_as})
    elseif(step STREQUAL "run")
      start_program("${installed}")
    elseif(step STREQUAL "stop")
      stop_program()
    elseif(step MATCHES "^delete C:\\\\(.+)$")
      string(REPLACE "\\" "/" relative "${CMAKE_MATCH_1}")
      file(REMOVE_RECURSE "${drive}/${relative}")
    elseif(step MATCHES "^earlier (.+)$")
      install("${EARLIER_INSTALLER}" "${CMAKE_MATCH_1}" 0)
    elseif(step MATCHES "^grow (.+)$")
      set(growth "${CMAKE_MATCH_1}")
      read_registry()
      foreach(value IN ITEMS path_USER path_before_USER)
        if(NOT ${value} MATCHES "[; ]$")
          string(APPEND ${value} ";")
        endif()
        string(APPEND ${value} "${growth}")
      endforeach()
      set_paths("${path_ALL}" "${path_USER}")
      # Only the values that reg query shows are known now.
      set(raw_before_USER "")
    elseif(step MATCHES "^(.+) => refused$")
      install("${INSTALLER}" "${CMAKE_MATCH_1}" refused)
      if(installed STREQUAL "")
        check_nothing_installed()
      else()
        check_installed(${installed_as})
      endif()
    elseif(step MATCHES "^(.+) =>([0-9]*) (C:\\\\.+) (ALL|USER|NONE) (HKLM|HKCU)$")
      set(status "${CMAKE_MATCH_2}")
      if(status STREQUAL "")
        set(status 0)
      endif()
      set(installed "${CMAKE_MATCH_3}")
      set(installed_as "${CMAKE_MATCH_3}" ${CMAKE_MATCH_4} ${CMAKE_MATCH_5})
      install("${INSTALLER}" "${CMAKE_MATCH_1}" ${status})
      check_installed(${installed_as})
    else()
      fail("cannot read the step \"${step}\"")
    endif()
  endforeach()
  if(NOT installed STREQUAL "")
    fail("ends with the program installed")
  endif()
endfunction()

set(wine_input /dev/null)
set(scenario_count 0)
if(NOT DEFINED SHARES)
  set(SHARES 1)
  set(SHARE 1)
endif()
if(PART STREQUAL "make")
  set(scenario "making the installer")
  get_filename_component(work "${INSTALLER}" DIRECTORY)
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

execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

if(PART STREQUAL "earlier")
  # The installer of commit 21ea836, built from the history as it stood.
  set(scenario "building the earlier installer")
  set(EARLIER_INSTALLER "${WORK}/earlier/zodiac-1.0.0-win64.exe")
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
            "release), whose installer the scenarios of an earlier install need")
    return()
  endif()
  file(MAKE_DIRECTORY "${WORK}/earlier/source")
  execute_process(
    COMMAND "${GIT}" -C "${SOURCE}" archive -o "${WORK}/earlier/source.tar" 21ea836
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf ../source.tar
                  WORKING_DIRECTORY "${WORK}/earlier/source" COMMAND_ERROR_IS_FATAL ANY)
  set(earlier "${WORK}/earlier")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${earlier}/source" -B "${earlier}/build"
            "-DCMAKE_TOOLCHAIN_FILE=${earlier}/source/cmake/mingw-w64-x86_64.cmake"
            -DCMAKE_BUILD_TYPE=Release -DZODIAC_STATIC=ON -DBUILD_TESTING=OFF
    OUTPUT_FILE "${earlier}/configure.log" ERROR_FILE "${earlier}/configure.log"
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${earlier}/build" --parallel 8
      OUTPUT_FILE "${earlier}/build.log" ERROR_FILE "${earlier}/build.log" RESULT_VARIABLE status)
  endif()
  if(status EQUAL 0)
    execute_process(COMMAND "${CPACK}" -G NSIS -B "${earlier}"
                    WORKING_DIRECTORY "${earlier}/build"
                    OUTPUT_FILE "${earlier}/cpack.log" ERROR_FILE "${earlier}/cpack.log"
                    RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0 OR NOT EXISTS "${EARLIER_INSTALLER}")
    fail("commit 21ea836 did not build into an installer; see ${earlier}/*.log")
  endif()
endif()

# One server for the whole test, so that no step waits for it to start or end.
execute_process(COMMAND "${WINESERVER}" -p OUTPUT_QUIET ERROR_QUIET)
wine(status wineboot --init)
# The current user's folders, as the installer sees them.
file(GLOB users RELATIVE "${drive}/users" "${drive}/users/*")
list(REMOVE_ITEM users Public)
string(REPLACE "<user>" "${users}" shortcuts_HKCU "${shortcuts_HKCU}")
set(local_app_data "C:\\users\\${users}\\AppData\\Local")

# The PATH values that the scenarios start from: none; Wine's own system PATH;
# a user's, 1,600 characters long, with references and a final ';'; a system
# PATH longer than NSIS's 1,024-character strings, Wine's own entries first; a
# short REG_SZ one; ones that already name the program's folder their own way;
# a present but empty one; one with a null inside, which ends it for Windows.
set(none "(none)")
read_registry()
set(wine_system "${path_ALL}")
set(long_user "%USERPROFILE%\\.cargo\\bin;%USERPROFILE%\\AppData\\Local\\Microsoft\\WindowsApps;")
set(tool 0)
string(LENGTH "${long_user}" length)
while(length LESS 1560)
  math(EXPR tool "${tool} + 1")
  string(APPEND long_user "%USERPROFILE%\\Tools\\tool-${tool}\\bin;")
  string(LENGTH "${long_user}" length)
endwhile()
math(EXPR padding "1600 - ${length} - 9")
string(REPEAT "x" ${padding} padding)
set(long_user "REG_EXPAND_SZ ${long_user}C:\\Work\\${padding};")
set(long_system "${wine_system}")
foreach(entry IN ITEMS
    "C:\\Program Files\\Git\\cmd" "C:\\Program Files\\nodejs" "C:\\Program Files\\dotnet"
    "C:\\ProgramData\\chocolatey\\bin" "C:\\Program Files\\CMake\\bin"
    "C:\\Program Files\\Docker\\Docker\\resources\\bin" "C:\\Program Files\\PowerShell\\7"
    "C:\\Program Files (x86)\\NVIDIA Corporation\\PhysX\\Common"
    "C:\\Program Files\\Microsoft SQL Server\\150\\Tools\\Binn"
    "C:\\Program Files\\Microsoft SQL Server\\Client SDK\\ODBC\\170\\Tools\\Binn"
    "C:\\Program Files (x86)\\Windows Kits\\10\\Windows Performance Toolkit"
    "C:\\Program Files\\Amazon\\AWSCLIV2" "C:\\Program Files\\Java\\jdk-21\\bin"
    "C:\\Program Files\\Go\\bin" "C:\\Program Files\\Python312\\Scripts"
    "C:\\Program Files\\Python312" "C:\\Program Files\\LLVM\\bin" "C:\\msys64\\usr\\bin"
    "C:\\Program Files\\Microsoft VS Code\\bin" "C:\\Program Files\\GitHub CLI"
    "C:\\Program Files\\Azure Data Studio\\bin" "C:\\Program Files\\MongoDB\\Server\\7.0\\bin"
    "C:\\Program Files\\PostgreSQL\\16\\bin" "C:\\Program Files\\Graphviz\\bin"
    "C:\\Program Files\\Pandoc" "C:\\Program Files\\Inkscape\\bin"
    "C:\\Program Files\\Calibre2" "C:\\Program Files\\WireGuard"
    "C:\\Program Files\\Oracle\\VirtualBox" "C:\\Program Files\\Vagrant\\bin"
    "C:\\Program Files\\Terraform" "C:\\Program Files\\Kubernetes\\Minikube")
  string(APPEND long_system ";${entry}")
endforeach()
set(short_user "REG_SZ C:\\Users\\Public\\bin;")
set(user_named "REG_EXPAND_SZ C:\\Users\\Public\\bin;c:\\apps\\ZODIAC\\bin\\")
set(system_named "${wine_system}; %SystemDrive%\\apps\\ZODIAC\\bin\\ ;C:\\Tools")
set(empty "REG_EXPAND_SZ ")
set(null_inside "HEX C:\\Users\\Public\\bin|C:\\Hidden\\bin")
set(short_expand "REG_EXPAND_SZ %USERPROFILE%\\.cargo\\bin")
# What a user adds to PATH after installing: past 1,024 characters with it.
string(REGEX REPLACE "^REG_EXPAND_SZ %USERPROFILE%\\\\.cargo\\\\bin;" "" growth "${long_user}")

# The scenarios: their name, the current user's and every user's PATH that
# they start from, and their steps (scenario() says how they read).
if(PART STREQUAL "earlier")
  scenario("over the earlier installer, a user PATH grown long" USER short_expand
    SYSTEM wine_system STEPS
    [[earlier /S /PATH=USER /D=C:\Apps\zodiac]]
    "grow ${growth}"
    [[/S => C:\Apps\zodiac USER HKLM]]
    uninstall)
  scenario("over the earlier installer, every user's PATH" USER none SYSTEM wine_system STEPS
    [[earlier /S /PATH=ALL /D=C:\Apps\zodiac]]
    [[/S => C:\Apps\zodiac ALL HKLM]]
    uninstall)
else()
  scenario("long user PATH" USER long_user SYSTEM wine_system STEPS
    [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER HKCU]]
    uninstall)
  scenario("long system PATH" USER none SYSTEM long_system STEPS
    [[/S /path=all /D=C:\Apps\zodiac => C:\Apps\zodiac ALL HKLM]]
    uninstall)
  scenario("installed twice" USER short_user SYSTEM wine_system STEPS
    [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER HKCU]]
    [[/S => C:\Apps\zodiac USER HKCU]]
    uninstall)
  scenario("current user, then every user" USER none SYSTEM wine_system STEPS
    [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER HKCU]]
    [[/S /PATH=ALL /D=C:\Apps\zodiac => C:\Apps\zodiac ALL HKLM]]
    uninstall)
  scenario("a second folder" USER none SYSTEM wine_system STEPS
    [[/S /PATH=ALL => C:\Program Files\zodiac ALL HKLM]]
    [[/S /PATH=ALL /D=C:\Apps\zodiac => C:\Apps\zodiac ALL HKLM]]
    uninstall)
  scenario("a folder deleted by hand" USER none SYSTEM wine_system STEPS
    [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER HKCU]]
    [[delete C:\Apps\zodiac]]
    [[/S /PATH=USER /D=C:\Tools\zodiac => C:\Tools\zodiac USER HKCU]]
    uninstall)
  scenario("a quoted folder" USER short_user SYSTEM wine_system STEPS
    [[/S /PATH=USER "/D=C:\Apps\xy" => C:\Apps\xy USER HKCU]]
    uninstall)
  scenario("already on PATH" USER user_named SYSTEM wine_system STEPS
    [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac NONE HKCU]]
    uninstall)
  scenario("already on PATH in another spelling" USER none SYSTEM system_named STEPS
    [[/S /PATH=ALL /D=C:\Apps\zodiac => C:\Apps\zodiac NONE HKLM]]
    uninstall)
  scenario("for the current user, then every user, by default" USER none SYSTEM wine_system STEPS
    [[/S /CurrentUser /PATH=ALL => refused]]
    [[/S /PATH=USER => %LOCALAPPDATA%\Programs\zodiac USER HKCU]]
    [[/S => %LOCALAPPDATA%\Programs\zodiac USER HKCU]]
    [[/S /AllUsers => C:\Program Files\zodiac NONE HKLM]]
    [[/S /currentuser /PATH=ALL => refused]]
    uninstall)
  scenario("/D= as users write it" USER short_user SYSTEM wine_system STEPS
    [[/S /PATH=USER /D="C:\Program Files\my tools\zodiac" => C:\Program Files\my tools\zodiac USER HKCU]]
    [[/S /d=C:/Apps/zodiac/ => C:\Apps\zodiac USER HKCU]]
    [[/D=C:\Program Files\zo diac /S => C:\Program Files\zo diac USER HKCU]]
    [[/S /D= => refused]]
    [[/S /D=Apps\zodiac => refused]]
    [[/S "/D=C:\Apps\zodiac. " => refused]]
    uninstall)
  scenario("in use" USER short_user SYSTEM wine_system STEPS
    [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER HKCU]]
    run
    [[uninstall refused]]
    [[/S => refused]]
    [[/S /D=C:\Tools\zodiac => refused]]
    stop
    uninstall)
  scenario("an empty PATH" USER empty SYSTEM wine_system STEPS
    [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER HKCU]]
    uninstall)
  scenario("a PATH with a null inside" USER null_inside SYSTEM wine_system STEPS
    [[/S /PATH=USER /D=C:\Apps\zodiac =>2 C:\Apps\zodiac NONE HKCU]]
    uninstall)
endif()

set(scenario "after all scenarios")
execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND "${WINESERVER}" -w OUTPUT_QUIET ERROR_QUIET)
registry_mentions(mentions)
if(NOT mentions STREQUAL "")
  fail("the registry still names zodiac: ${mentions}")
endif()
