# The program's texts and the characters it reads numbers in are kept in the source
# in UTF-8, in fragments (*.inc) that read as Chinese. The build makes of each
# fragment a header that holds it in GBK and in UTF-8 (encode_fragment.cmake): the
# GBK bytes go to files, pipes and GBK terminals, the UTF-8 ones to a UTF-8
# terminal, and nothing is converted while the program runs. Compilers differ in
# how they treat source beyond ASCII, so every such byte of a header is written as
# an octal escape.
find_program(ZODIAC_ICONV iconv REQUIRED)
set(ZODIAC_ENCODE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/encode_fragment.cmake")

# Writes the header `output` of the fragment `input`, in `namespace`: it includes
# the headers `ARGN`, which say what the fragment's `macro` makes of a line in GBK
# (`macro`_IN_GBK) and in UTF-8 (`macro`_IN_UTF8).
function(zodiac_encode_fragment input output macro namespace)
  string(JOIN "|" headers ${ARGN})
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DICONV=${ZODIAC_ICONV}" "-DINPUT=${input}"
            "-DOUTPUT=${output}" "-DMACRO=${macro}" "-DNAMESPACE=${namespace}"
            "-DHEADERS=${headers}" -P "${ZODIAC_ENCODE_SCRIPT}"
    DEPENDS "${input}" "${ZODIAC_ENCODE_SCRIPT}"
    COMMENT "Encoding ${input} in GBK and UTF-8"
    VERBATIM)
endfunction()
