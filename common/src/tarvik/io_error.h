#pragma once
// I/O failures of the operating-system layer, before they become user-facing sentences.
#include <cerrno>
#include <string>
#include <system_error>

namespace tarvik {

struct IoError {
  std::error_code code;
  std::string message;

  bool not_found() const { return code == std::errc::no_such_file_or_directory; }
  static IoError from_errno(int err, std::string what = {}) {
    IoError e{std::error_code(err, std::generic_category()), std::move(what)};
    if (e.message.empty()) e.message = e.code.message();
    return e;
  }
  // A link, or a file where a folder belongs (or the reverse).
  static IoError unexpected_target() {
    return IoError{std::make_error_code(std::errc::operation_not_permitted), "Unexpected storage target."};
  }
};

}  // namespace tarvik
