#include "tarvik/ui/message.h"

namespace tarvik::ui {

std::string Message::name() const {
  if (catalog_ == nullptr) return "(empty)";
  std::string out = catalog_->family;
  out += "::";
  if (tag_ < catalog_->names.size()) {
    out += catalog_->names[tag_];
  } else {
    out += std::to_string(tag_);
  }
  if (const Message* in = inner()) {
    out += "(" + in->name() + ")";
  }
  return out;
}

}  // namespace tarvik::ui
