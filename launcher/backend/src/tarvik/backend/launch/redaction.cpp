#define PCRE2_CODE_UNIT_WIDTH 8
#include "tarvik/backend/launch/redaction.h"

#include <pcre2.h>

#include <algorithm>

#include "tarvik/text.h"

namespace tarvik {
namespace {

constexpr std::size_t kMinimumSecretBytes = 16;

struct RuleSource {
  std::string_view pattern;
  std::string_view replacement;
};

// The patterns are written so that no input makes them backtrack more than linearly:
// possessive quantifiers wherever giving characters back cannot lead to a match, and the
// token rule starts only at the first word boundary of a run, since a later start inside the
// same run can only match where the first one already does.
constexpr std::string_view kEscapeSequence = R"(\x1b\[[0-?]*+[ -/]*+[@-~])";

// Applied in this order, each to the result of the one before, after escape sequences and
// control characters are gone. A value the literal secrets already masked is left as it is.
constexpr RuleSource kRules[] = {
    {R"((?i)((?:access[_-]?token|refresh[_-]?token|minecraftAccessToken|microsoftRefreshToken|authorization|client[_-]?secret|password|device[_-]?code|user[_-]?code|x-tarvik-token)["']?+(?:\s*+[:=]\s*+|\s++)["']?+)(?:Bearer\s++)?(?!\[REDACTED\])[^\s"',;\]}]++)",
     "${1}[REDACTED]"},
    {R"((?i)\bBearer\s++[a-z0-9._~+/=-]++)", "Bearer [REDACTED]"},
    {R"((?<![A-Za-z0-9_-])(?>\b|-++\b|[A-Za-z0-9_]++\b)\K[A-Za-z0-9_-]{20,}+\.[A-Za-z0-9_-]{20,}+\.[A-Za-z0-9_-]{20,}\b)",
     "[REDACTED-JWT]"},
};

void replace_all(std::string& text, std::string_view needle, std::string_view with) {
  if (needle.empty()) return;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, from)) {
    out.append(text, from, at - from);
    out.append(with);
    from = at + needle.size();
  }
  if (from == 0) return;
  out.append(text, from, std::string::npos);
  text.swap(out);
}

}  // namespace

struct DiagnosticRedactor::Rule {
  pcre2_code* code = nullptr;
  std::string replacement;
  ~Rule() { pcre2_code_free(code); }

  // Replaces every match, left to right. The subject is valid UTF-8. False when the text
  // could not be checked (a match or memory limit, or any other engine error).
  bool apply(std::string& text) const {
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const auto* repl = reinterpret_cast<PCRE2_SPTR>(replacement.data());
    std::string out(text.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      PCRE2_SIZE out_len = out.size();
      int rc = pcre2_substitute(code, subject, text.size(), 0,
                                PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_NO_UTF_CHECK,
                                nullptr, nullptr, repl, replacement.size(),
                                reinterpret_cast<PCRE2_UCHAR*>(out.data()), &out_len);
      if (rc >= 0) {
        out.resize(out_len);
        text.swap(out);
        return true;
      }
      if (rc != PCRE2_ERROR_NOMEMORY) return false;
      out.assign(out_len, '\0');
    }
    return false;
  }
};

DiagnosticRedactor::~DiagnosticRedactor() = default;

std::string DiagnosticRedactor::redact(std::string_view line) const {
  // Escape sequences and control characters go first: left in place they would split a
  // secret or a key from its value and hide it from the matching below.
  std::string text = utf8_lossy(line);
  if (!escape_sequence_->apply(text)) return std::string(kUncheckedLine);
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char32_t c : utf8_decode_lossy(text)) {
    if ((c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F)) continue;
    utf8_append(cleaned, c);
  }
  for (const auto& secret : secrets_) replace_all(cleaned, secret.view(), "[REDACTED]");
  // A line that a rule could not check is withheld, never stored as it came.
  for (const auto& rule : rules_)
    if (!rule->apply(cleaned)) return std::string(kUncheckedLine);
  return cleaned;
}

Result<std::shared_ptr<const DiagnosticRedactor>> redact_secrets(std::vector<SecretBuffer> secrets) {
  std::shared_ptr<DiagnosticRedactor> redactor(new DiagnosticRedactor());
  for (auto& s : secrets) {
    if (s.size() >= kMinimumSecretBytes) redactor->secrets_.push_back(std::move(s));
    s.clear();
  }
  secrets.clear();
  std::stable_sort(redactor->secrets_.begin(), redactor->secrets_.end(),
                   [](const SecretBuffer& a, const SecretBuffer& b) { return a.size() > b.size(); });

  auto compile = [](std::string_view pattern, std::string_view replacement) -> std::unique_ptr<DiagnosticRedactor::Rule> {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (code == nullptr) return nullptr;
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // the interpreter serves when the JIT is unavailable
    auto rule = std::make_unique<DiagnosticRedactor::Rule>();
    rule->code = code;
    rule->replacement = std::string(replacement);
    return rule;
  };
  // On failure the secrets are wiped with the redactor.
  redactor->escape_sequence_ = compile(kEscapeSequence, "");
  if (!redactor->escape_sequence_) return fail(500, "Diagnostic redaction unavailable.");
  for (const auto& source : kRules) {
    auto rule = compile(source.pattern, source.replacement);
    if (!rule) return fail(500, "Diagnostic redaction unavailable.");
    redactor->rules_.push_back(std::move(rule));
  }
  return std::shared_ptr<const DiagnosticRedactor>(std::move(redactor));
}

}  // namespace tarvik
