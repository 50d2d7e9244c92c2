# cmake -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DWORK=<directory>
#       -DWINE64=<wine64> -DWINESERVER=<wineserver> -DVERSION=<version>
#       -DANSWERS=<input> -DEXPECTED=<output> -P check_windows_installer.cmake
# Makes the installer and, in a Wine prefix of its own under WORK, runs the
# scenarios of the table at the end, each from PATH values of its own: installs
# silently, as typed at a console, and uninstalls as the system's list of
# programs does. After each install it checks the files, the Start-menu
# shortcut, the one uninstall entry and PATH, which must be what it was plus one
# entry, of the type it was; it runs the program by its name as a user would, on
# ANSWERS, which must give the bytes of EXPECTED. After uninstalling, PATH must
# be exactly what it was, and no file, folder, shortcut or registry key of the
# program be left; at the end, no registry value or key anywhere may name it.
cmake_minimum_required(VERSION 3.25)

set(ENV{WINEPREFIX} "${WORK}/wine")
set(ENV{WINEDEBUG} -all)
# Wine would also put the Start-menu shortcuts on the desktop of the machine.
set(ENV{WINEDLLOVERRIDES} winemenubuilder.exe=d)
set(drive "${WORK}/wine/drive_c")
set(shortcuts "ProgramData/Microsoft/Windows/Start Menu/Programs/zodiac")
# As reg prints them.
set(uninstall_keys "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")
set(vendor_key "HKEY_LOCAL_MACHINE\\Software\\The zodiac developers")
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
# "(none)"; into programs, the list of programs; into vendor, the publisher's key.
function(read_registry)
  set(queries "")
  foreach(key IN ITEMS "${environment_key_ALL}" "${environment_key_USER}")
    string(APPEND queries "@reg query \"${key}\" /v PATH\r\n")
  endforeach()
  foreach(key IN ITEMS "${uninstall_keys}" "${vendor_key}")
    string(APPEND queries "@reg query \"${key}\" /s\r\n")
  endforeach()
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
  # reg prints the keys that hold values, the two trees' one after the other.
  string(FIND "${status_output}" "${uninstall_keys}" programs_start)
  string(FIND "${status_output}" "${vendor_key}" vendor_start)
  set(programs "")
  set(vendor "")
  if(vendor_start GREATER -1)
    string(SUBSTRING "${status_output}" ${vendor_start} -1 vendor)
    string(SUBSTRING "${status_output}" 0 ${vendor_start} status_output)
  endif()
  if(programs_start GREATER -1)
    string(SUBSTRING "${status_output}" ${programs_start} -1 programs)
  endif()
  set(programs "${programs}" PARENT_SCOPE)
  set(vendor "${vendor}" PARENT_SCOPE)
endfunction()

# Sets the PATH values of every user and of the current user to `all` and `user`,
# each "<type> <value>", or deletes it: "(none)".
function(set_paths all user)
  set(commands "")
  foreach(scope IN ITEMS ALL USER)
    string(TOLOWER "${scope}" value)
    set(value "${${value}}")
    if(value STREQUAL "(none)")
      string(APPEND commands "@reg delete \"${environment_key_${scope}}\" /v PATH /f\r\n")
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

# Runs the installer with `arguments` as typed at a console, quotes and all.
function(install arguments)
  string(REPLACE "/" "\\" installer_path "Z:${installer}")
  now(started)
  run_batch(status "@\"${installer_path}\" ${arguments}\r\n")
  now(finished)
  math(EXPR milliseconds "${finished} - ${started}")
  message(STATUS "${scenario}: installed with ${arguments} in ${milliseconds} ms")
  if(NOT status EQUAL 0)
    fail("the installer run with ${arguments} exited with ${status}; Wine printed: "
         "${status_output}${status_errors}")
  endif()
endfunction()

# Checks that the program is installed in `folder` (C:\...) alone, and that
# the PATH of `scope` (ALL, USER or NONE) is what it was before plus its bin\.
function(check_installed folder scope)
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
  list(APPEND expected "${shortcuts}" "${shortcuts}/zodiac.lnk")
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

  # One entry in the list of programs, which knows its folder, icon and size.
  read_registry()
  string(REGEX MATCHALL "DisplayName +REG_SZ +zodiac\r?\n" entries "${programs}")
  list(LENGTH entries count)
  if(NOT count EQUAL 1)
    fail("the list of programs has ${count} entries for zodiac, not one; reg printed: "
         "${registry_output}")
  endif()
  string(REGEX MATCH "\\\\Uninstall\\\\zodiac\r?\n(( +[^\r\n]+\r?\n)+)" ignored "${programs}")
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
  if(NOT vendor MATCHES "\\\\zodiac\r?\n +\\(Default\\) +REG_SZ +${folder_pattern}\r?\n")
    fail("${vendor_key} does not record ${folder}: ${vendor}")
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

  # By its name, through the new PATH, where Wine reads all of it: Wine 8 takes
  # no more than 1,023 characters of each PATH value into a new environment.
  string(LENGTH "${path_before_${scope}}" length)
  if(NOT scope STREQUAL "NONE" AND length LESS 1000)
    set(wine_input "${ANSWERS}")
    wine(status cmd /c zodiac)
    file(COPY_FILE "${WORK}/wine.out" "${WORK}/output")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/output" "${EXPECTED}"
                    RESULT_VARIABLE different)
    if(NOT status EQUAL 0 OR different)
      fail("the installed zodiac exited with ${status} having written ${WORK}/output, "
           "not the bytes of ${EXPECTED}")
    endif()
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
  if(NOT contents STREQUAL contents_before)
    list(REMOVE_ITEM contents ${contents_before})
    fail("the uninstaller left \"${contents}\" on drive C:")
  endif()

  read_registry()
  if(programs MATCHES "\\\\Uninstall\\\\zodiac\r?\n" OR NOT vendor STREQUAL "")
    fail("the uninstaller left its uninstall entry or ${vendor_key}: ${programs}${vendor}")
  endif()
  foreach(scope IN ITEMS ALL USER)
    if(NOT path_${scope} STREQUAL path_before_${scope})
      fail("the uninstaller left PATH in ${environment_key_${scope}} as \"${path_${scope}}\", "
           "not \"${path_before_${scope}}\"")
    endif()
  endforeach()
endfunction()

# scenario(<name> USER <PATH> SYSTEM <PATH> STEPS <step>...)
# Sets the current user's and every user's PATH to the values of the variables
# named, then takes the steps: an installer's arguments, "=>", the folder that it
# must leave the program installed in and whose PATH it must have added that
# folder's bin\ to (ALL, USER or NONE); "uninstall"; or "delete <folder>", as a
# user may delete the installed folder by hand.
function(scenario name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "USER;SYSTEM" "STEPS")
  set(scenario "${name}")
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
  message(STATUS "${scenario}: starts from PATH${start}")
  if(NOT path_ALL STREQUAL "${${arg_SYSTEM}}" OR NOT path_USER STREQUAL "${${arg_USER}}")
    fail("PATH was not set as asked: \"${path_ALL}\" and \"${path_USER}\"; reg printed: "
         "${registry_output}")
  endif()
  set(path_before_NONE "")
  drive_contents(contents_before)

  set(installed "")
  foreach(step IN LISTS arg_STEPS)
    if(step STREQUAL "uninstall")
      uninstall("${installed}")
      set(installed "")
    elseif(step MATCHES "^delete C:\\\\(.+)$")
      string(REPLACE "\\" "/" relative "${CMAKE_MATCH_1}")
      file(REMOVE_RECURSE "${drive}/${relative}")
    elseif(step MATCHES "^(.+) => (C:\\\\.+) (ALL|USER|NONE)$")
      set(folder "${CMAKE_MATCH_2}")
      set(scope "${CMAKE_MATCH_3}")
      install("${CMAKE_MATCH_1}")
      check_installed("${folder}" ${scope})
      set(installed "${folder}")
    else()
      fail("cannot read the step \"${step}\"")
    endif()
  endforeach()
  if(NOT installed STREQUAL "")
    fail("ends with the program installed")
  endif()
endfunction()

execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(wine_input /dev/null)
set(scenario "making the installer")

execute_process(COMMAND "${CPACK}" -G NSIS --config "${CONFIG}" -B "${WORK}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB installer "${WORK}/*.exe")
list(LENGTH installer count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  fail("cpack -G NSIS made ${count} installers (${status}): ${output}")
endif()

# One server for the whole test, so that no step waits for it to start or end.
execute_process(COMMAND "${WINESERVER}" -p OUTPUT_QUIET ERROR_QUIET)
wine(status wineboot --init)

# The PATH values that the scenarios start from: none; Wine's own system PATH;
# a user's, 1,600 characters long, with references and a final ';'; a system
# PATH longer than NSIS's 1,024-character strings, Wine's own entries first; a
# short REG_SZ one; one that already names the program's folder its own way.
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

# The scenarios: their name, the current user's and every user's PATH that
# they start from, and their steps (scenario() says how they read).
scenario("long user PATH" USER long_user SYSTEM wine_system STEPS
  [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER]]
  uninstall)
scenario("long system PATH" USER none SYSTEM long_system STEPS
  [[/S /path=all /D=C:\Apps\zodiac => C:\Apps\zodiac ALL]]
  uninstall)
scenario("installed twice" USER short_user SYSTEM wine_system STEPS
  [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER]]
  [[/S => C:\Apps\zodiac USER]]
  uninstall)
scenario("current user, then every user" USER none SYSTEM wine_system STEPS
  [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER]]
  [[/S /PATH=ALL /D=C:\Apps\zodiac => C:\Apps\zodiac ALL]]
  uninstall)
scenario("a second folder" USER none SYSTEM wine_system STEPS
  [[/S /PATH=ALL => C:\Program Files\zodiac ALL]]
  [[/S /PATH=ALL /D=C:\Apps\zodiac => C:\Apps\zodiac ALL]]
  uninstall)
scenario("a folder deleted by hand" USER none SYSTEM wine_system STEPS
  [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac USER]]
  [[delete C:\Apps\zodiac]]
  [[/S /PATH=USER /D=C:\Tools\zodiac => C:\Tools\zodiac USER]]
  uninstall)
scenario("a quoted folder" USER short_user SYSTEM wine_system STEPS
  [[/S /PATH=USER "/D=C:\Apps\xy" => C:\Apps\xy USER]]
  uninstall)
scenario("already on PATH" USER user_named SYSTEM wine_system STEPS
  [[/S /PATH=USER /D=C:\Apps\zodiac => C:\Apps\zodiac NONE]]
  uninstall)

set(scenario "after all scenarios")
execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND "${WINESERVER}" -w OUTPUT_QUIET ERROR_QUIET)
registry_mentions(mentions)
if(NOT mentions STREQUAL "")
  fail("the registry still names zodiac: ${mentions}")
endif()
