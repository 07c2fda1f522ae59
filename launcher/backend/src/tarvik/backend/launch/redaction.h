#pragma once
// Masking of game output before it reaches the run log or the live log: the run's own secrets
// wherever they appear, credential assignments, bearer values, three-part web tokens,
// terminal colour sequences and control characters.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/result.h"
#include "tarvik/secret.h"

namespace tarvik {

// Stands in for a line that could not be checked for secrets.
inline constexpr std::string_view kUncheckedLine = "[REDACTED: line could not be checked]";

// Built once per launch; immutable afterwards and shared read-only by the output readers.
class DiagnosticRedactor {
 public:
  ~DiagnosticRedactor();
  DiagnosticRedactor(const DiagnosticRedactor&) = delete;
  DiagnosticRedactor& operator=(const DiagnosticRedactor&) = delete;

  // One output line (any bytes) as the text that may be stored: escape sequences and control
  // characters (tab aside) removed, then the secrets and the rules' matches replaced. A line
  // the rules could not check comes back as kUncheckedLine.
  std::string redact(std::string_view line) const;

  // Secrets kept for literal replacement, longest first (for tests).
  std::size_t secret_count() const { return secrets_.size(); }

 private:
  struct Rule;
  DiagnosticRedactor() = default;
  friend Result<std::shared_ptr<const DiagnosticRedactor>> redact_secrets(std::vector<SecretBuffer> secrets);

  std::vector<SecretBuffer> secrets_;
  std::unique_ptr<Rule> escape_sequence_;
  std::vector<std::unique_ptr<Rule>> rules_;
};

// Keeps the secrets of at least 16 bytes (shorter ones are wiped and dropped), orders them
// longest first (stable) and compiles the four rules. Fails with 500 "Diagnostic redaction
// unavailable." when a rule cannot be compiled; every secret is wiped on that path too.
Result<std::shared_ptr<const DiagnosticRedactor>> redact_secrets(std::vector<SecretBuffer> secrets);

// Applies the redactor to one line of output.
inline std::string redact_output_line(const DiagnosticRedactor& redactor, std::string_view line) {
  return redactor.redact(line);
}

// The same redactor under the names the game output and crash report code uses.
using LogRedactor = DiagnosticRedactor;
inline std::string redact_log_line(const LogRedactor& redactor, std::string_view line) { return redactor.redact(line); }

}  // namespace tarvik
