// The run-log redactor: a known secret never survives in a line, whatever surrounds it, and
// no control character reaches the output.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tarvik/backend/launch/redaction.h"
#include "tarvik/text.h"

namespace {

constexpr std::string_view kSecret = "S3cretTokenValue0123456789";

const tarvik::DiagnosticRedactor& redactor() {
  static const std::shared_ptr<const tarvik::DiagnosticRedactor> r = [] {
    std::vector<tarvik::SecretBuffer> secrets;
    secrets.emplace_back(std::string(kSecret));
    auto made = tarvik::redact_secrets(std::move(secrets));
    if (!made.ok()) std::abort();
    return *made;
  }();
  return *r;
}

void check(std::string_view line) {
  const std::string out = redactor().redact(line);
  if (out.find(kSecret) != std::string::npos) std::abort();
  for (char32_t c : tarvik::utf8_decode_lossy(out))
    if ((c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  check(line);
  // The secret placed inside the input, also split by a byte of the input.
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  std::string with_secret(line.substr(0, cut));
  with_secret += kSecret;
  with_secret += line.substr(cut);
  check(with_secret);
  return 0;
}
