// The game host's argument files: splitting a file's text into words and building the command
// line from them.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tarvik/game_host/command_line.h"
#include "tarvik/game_host/utf8.h"

namespace gh = tarvik::game_host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!gh::is_valid_utf8(text)) return 0;  // the host checks this before splitting
  auto parsed = gh::parse_argument_file_text(text);
  const auto* words = std::get_if<std::vector<std::string>>(&parsed);
  if (words == nullptr) return 0;
  auto built = gh::build_command_line(*words);
  if (const auto* line = std::get_if<gh::GameHostCommandLine>(&built)) (void)gh::game_thread_stack_size(line->java_options);
  return 0;
}
