# The program holds its texts as GBK bytes, but the source keeps them in UTF-8 so
# that they read as Chinese. zodiac_gbk_fragment() re-encodes a UTF-8 C++
# fragment with iconv when the program is built; compilers differ in how they
# treat non-UTF-8 source, so every non-ASCII byte is then written as an octal
# escape and each compiler sees plain ASCII that it copies byte for byte.
find_program(ZODIAC_ICONV iconv REQUIRED)
set(ZODIAC_GBK_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/gbk_escape.cmake")

function(zodiac_gbk_fragment input output)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DICONV=${ZODIAC_ICONV}" "-DINPUT=${input}" "-DOUTPUT=${output}"
            -P "${ZODIAC_GBK_SCRIPT}"
    DEPENDS "${input}" "${ZODIAC_GBK_SCRIPT}"
    COMMENT "Encoding ${input} in GBK"
    VERBATIM)
endfunction()
