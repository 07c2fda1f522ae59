#include "tarvik/secret.h"

#include <openssl/crypto.h>

namespace tarvik {

void wipe_memory(void* p, std::size_t n) {
  if (p && n) OPENSSL_cleanse(p, n);
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tarvik
