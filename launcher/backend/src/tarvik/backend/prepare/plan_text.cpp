#include "tarvik/backend/prepare/plan_text.h"

namespace tarvik {

bool is_refused_plan_text(std::string_view text) {
  if (text.empty() || text.size() > 255) return true;
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == ':' || c == '[' || c == ']' || c == '_';
    if (!ok) return true;
  }
  return false;
}

}  // namespace tarvik
