# Writes a C++ source that holds the translation documents of DIR (one <code>.json per
# language) as byte arrays, with a lookup by language code. Run as: cmake -DDIR=... -DOUT=... -P
file(GLOB _docs ${DIR}/*.json)
list(SORT _docs)
set(_arrays "")
set(_cases "")
set(_i 0)
foreach(_doc ${_docs})
  get_filename_component(_code ${_doc} NAME_WE)
  file(READ ${_doc} _hex HEX)
  string(LENGTH "${_hex}" _hex_len)
  math(EXPR _len "${_hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(APPEND _arrays "constexpr unsigned char kDocument${_i}[] = {${_bytes}0};\n")
  string(APPEND _cases "  if (code == \"${_code}\") return {reinterpret_cast<const char*>(kDocument${_i}), ${_len}};\n")
  math(EXPR _i "${_i} + 1")
endforeach()
set(_text "// Generated from the translation documents; do not edit.
#include \"i18n/translation_documents.h\"

namespace tarvik::app {

namespace {
${_arrays}}  // namespace

std::string_view built_in_translation_document(std::string_view code) {
${_cases}  return \"{}\";
}

}  // namespace tarvik::app
")
file(WRITE ${OUT} "${_text}")
