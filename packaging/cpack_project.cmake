# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it stages the files of a
# package. The build's date, for every tool that cpack runs: strip writes it in
# a PE header, the Debian generator in the package's archives.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ZODIAC_SOURCE_DATE_EPOCH}")
