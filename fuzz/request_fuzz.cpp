// The request entry point: the first line is the method, the second the path with its query,
// the rest (when there is a second line break) the body. Outside hosts connect to a closed
// loopback port, and routes that start games or long downloads are left out.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend.h"
#include "tarvik/http/http_client.h"
#include "tarvik/testing/temp_dir.h"

namespace {

const tarvik::BackendHandle& backend() {
  static tarvik::testing::TempDir* dir = new tarvik::testing::TempDir();
  static const tarvik::BackendHandle handle = [] {
    tarvik::http::set_test_connection_route(tarvik::http::ConnectionRoute{{"::127.0.0.1:9"}, ""});
    auto started = tarvik::start_backend_at(dir->path() / "home");
    if (!started.ok()) std::abort();
    return std::move(started).value();
  }();
  return handle;
}

bool left_out(std::string_view path) {
  for (std::string_view prefix : {"/launch", "/versions/warm", "/clients/download", "/social/join"})
    if (path.substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = input.find('\n');
  if (first == std::string_view::npos) return 0;
  const std::string_view method = input.substr(0, first);
  std::string_view rest = input.substr(first + 1);
  std::optional<std::string> body;
  std::string_view path = rest;
  if (auto second = rest.find('\n'); second != std::string_view::npos) {
    path = rest.substr(0, second);
    body = std::string(rest.substr(second + 1));
  }
  if (left_out(path)) return 0;
  const tarvik::Json reply = tarvik::serve_local_request(backend(), method, path, body);
  // Every answer has a status and data; a failure's data is one sentence.
  if (!reply.contains("status") || !reply["status"].is_number_integer() || !reply.contains("data")) std::abort();
  if (reply["status"] != 200 && !(reply["data"].contains("error") && reply["data"]["error"].is_string())) std::abort();
  return 0;
}
