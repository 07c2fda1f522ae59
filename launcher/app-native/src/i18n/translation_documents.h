#pragma once
// The translation documents delivered with the launcher (data/translations), compiled in.
#include <cstddef>
#include <string_view>

namespace tarvik::app {

// The document of a language code other than English ("de", ..., "pt-BR", ...); "{}"
// for a code without one.
std::string_view built_in_translation_document(std::string_view code);

}  // namespace tarvik::app
