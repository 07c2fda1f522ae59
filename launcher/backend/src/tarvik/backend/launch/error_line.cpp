#include "tarvik/backend/launch/error_line.h"

#include <unistd.h>

#include <string>

#include "tarvik/fd_io.h"

namespace tarvik {

void write_error_line(std::string_view sentence) {
  std::string line(sentence);
  line += '\n';
  (void)write_all(STDERR_FILENO, line);
}

}  // namespace tarvik
