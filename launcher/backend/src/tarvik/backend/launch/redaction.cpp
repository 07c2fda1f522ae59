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

// Applied in this order, each to the result of the one before.
constexpr RuleSource kRules[] = {
    {R"((?i)((?:access[_-]?token|refresh[_-]?token|minecraftAccessToken|microsoftRefreshToken|authorization|client[_-]?secret|password|device[_-]?code|user[_-]?code|x-tarvik-token)["']?\s*(?:[:=]\s*|\s+)["']?)(?:Bearer\s+)?[^\s"',;\]}]+)",
     "${1}[REDACTED]"},
    {R"((?i)\bBearer\s+[a-z0-9._~+/=-]+)", "Bearer [REDACTED]"},
    {R"(\b[A-Za-z0-9_-]{20,}\.[A-Za-z0-9_-]{20,}\.[A-Za-z0-9_-]{20,}\b)", "[REDACTED-JWT]"},
    {R"(\x1b\[[0-?]*[ -/]*[@-~])", ""},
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

  // Replaces every match, left to right. The subject is valid UTF-8.
  void apply(std::string& text) const {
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
        return;
      }
      if (rc != PCRE2_ERROR_NOMEMORY) return;  // leave the text as it is; never fails a line
      out.assign(out_len, '\0');
    }
  }
};

DiagnosticRedactor::~DiagnosticRedactor() = default;

std::string DiagnosticRedactor::redact(std::string_view line) const {
  std::string text = utf8_lossy(line);
  for (const auto& secret : secrets_) replace_all(text, secret.view(), "[REDACTED]");
  for (const auto& rule : rules_) rule->apply(text);

  std::string out;
  out.reserve(text.size());
  for (char32_t c : utf8_decode_lossy(text)) {
    if ((c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F)) continue;
    utf8_append(out, c);
  }
  return out;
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

  for (const auto& source : kRules) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.pattern.data()), source.pattern.size(),
                                     PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (code == nullptr) return fail(500, "Diagnostic redaction unavailable.");  // secrets wiped with the redactor
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // the interpreter serves when the JIT is unavailable
    auto rule = std::make_unique<DiagnosticRedactor::Rule>();
    rule->code = code;
    rule->replacement = std::string(source.replacement);
    redactor->rules_.push_back(std::move(rule));
  }
  return std::shared_ptr<const DiagnosticRedactor>(std::move(redactor));
}

}  // namespace tarvik
