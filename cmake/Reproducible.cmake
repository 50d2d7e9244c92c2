# Two builds of one commit give the same bytes, wherever and whenever they run.
# Every date that reaches an output (the manual page, the Debian changelog, the
# packages' file times) is the last commit's, or SOURCE_DATE_EPOCH's when the
# caller sets it; no output holds the folder it was built in.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZODIAC_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  # The last commit's date, where the source folder is the top of its own git work
  # tree: a source release unpacked inside some other repository is not its
  # checkout, and that repository's last commit says nothing of it.
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE work_tree OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_folder)
    if(status EQUAL 0 AND IS_DIRECTORY "${work_tree}")
      file(REAL_PATH "${work_tree}" work_tree)
    endif()
    if(status EQUAL 0 AND work_tree STREQUAL source_folder)
      execute_process(
        COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE ZODIAC_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status ERROR_QUIET)
      # A new commit or checkout moves the date: configure again when HEAD moves.
      execute_process(
        COMMAND "${GIT_EXECUTABLE}" rev-parse --path-format=absolute --git-path logs/HEAD
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(status EQUAL 0 AND EXISTS "${head_log}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
      endif()
    endif()
  endif()
  # Anywhere else (an unpacked source release), the date the release recorded: the
  # last commit's, which it gives every file it holds (cmake/Packaging.cmake).
  if(NOT ZODIAC_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP "${PROJECT_SOURCE_DIR}/CMakeLists.txt" ZODIAC_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
# string(TIMESTAMP) reads it from the environment.
set(ENV{SOURCE_DATE_EPOCH} "${ZODIAC_SOURCE_DATE_EPOCH}")
string(TIMESTAMP ZODIAC_SOURCE_DATE "%Y-%m-%d" UTC)

if(NOT MSVC)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
endif()
# A PE header has a time stamp field; leave it zero rather than the link time.
if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
