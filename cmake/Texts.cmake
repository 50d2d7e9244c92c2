# The program's texts and the characters it reads numbers in are kept in the source
# in UTF-8, as C++ fragments (*.inc), so that they read as Chinese. The build
# encodes each fragment in GBK, which the program holds and writes, and in UTF-8,
# which it shows a UTF-8 terminal; nothing is converted while the program runs.
# Compilers differ in how they treat source beyond ASCII, so every such byte of
# an encoded fragment is written as an octal escape (encode_fragment.cmake).
find_program(ZODIAC_ICONV iconv REQUIRED)
set(ZODIAC_ENCODE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/encode_fragment.cmake")
set(ZODIAC_TEXT_FORMS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/text_forms.cmake")

# Writes `output` as the fragment `input` in `encoding` (GBK or UTF-8).
function(zodiac_encode_fragment input output encoding)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DICONV=${ZODIAC_ICONV}" "-DENCODING=${encoding}"
            "-DINPUT=${input}" "-DOUTPUT=${output}" -P "${ZODIAC_ENCODE_SCRIPT}"
    DEPENDS "${input}" "${ZODIAC_ENCODE_SCRIPT}"
    COMMENT "Encoding ${input} in ${encoding}"
    VERBATIM)
endfunction()

# Writes `output` as the rows {GBK, UTF-8} of every text of the fragments that
# `gbk_fragments` and `utf8_fragments` (lists) encode.
function(zodiac_text_forms output gbk_fragments utf8_fragments)
  string(JOIN "|" gbk ${gbk_fragments})
  string(JOIN "|" utf8 ${utf8_fragments})
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DGBK=${gbk}" "-DUTF8=${utf8}" "-DOUTPUT=${output}"
            -P "${ZODIAC_TEXT_FORMS_SCRIPT}"
    DEPENDS ${gbk_fragments} ${utf8_fragments} "${ZODIAC_TEXT_FORMS_SCRIPT}"
    COMMENT "Tabulating the texts in GBK and UTF-8"
    VERBATIM)
endfunction()
