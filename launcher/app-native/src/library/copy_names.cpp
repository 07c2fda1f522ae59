#include "library/copy_names.h"

#include "tarvik/text.h"

namespace tarvik::app {

std::string profile_folder_name(std::string_view name) {
  std::u32string chars = utf8_decode_lossy(name);
  for (char32_t& c : chars) {
    const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    if (control || std::u32string_view(U"/\\:<>|?*\"").find(c) != std::u32string_view::npos) c = U'-';
  }
  std::string out = trim_unicode(utf8_encode(chars));
  while (!out.empty() && out.back() == '.') out.pop_back();
  if (out.empty()) return "Profile";
  return out;
}

}  // namespace tarvik::app
