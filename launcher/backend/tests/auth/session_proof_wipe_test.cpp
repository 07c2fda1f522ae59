// The release of the cached session proof, and the backup import's one refusal.
#include "tarvik/backend/auth/session_proof_wipe.h"

#include <gtest/gtest.h>

#include "tarvik/backend/profiles/backup_refusal.h"
#include "tarvik/io_error.h"
#include "tarvik/secret.h"

namespace tarvik {
namespace {

TEST(SessionProofWipe, EveryByteUpToTheCapacityIsZeroedAndAnEmptySlotStaysEmpty) {
  // The secret buffers wipe through this: look at the memory before it goes back.
  std::string secret;
  secret.reserve(100);
  secret.assign(60, 's');
  secret.resize(20);  // bytes 20..59 hold old secret bytes behind the used length
  const char* data = secret.data();
  const std::size_t capacity = secret.capacity();
  wipe_string(secret);
  ASSERT_EQ(secret.data(), data);
  EXPECT_TRUE(secret.empty());
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(data[i], '\0') << i;

  std::optional<SessionProof> slot;
  wipe_session_token_buffer(slot);
  EXPECT_FALSE(slot.has_value());
  slot.emplace(SessionProof{SecretBuffer(std::string(40, 'p')), "account"});
  wipe_session_token_buffer(slot);
  EXPECT_FALSE(slot.has_value());
}

TEST(BackupRefusal, AnyUnderlyingFailureGivesTheSameSentence) {
  const BackendError want{
      "That file isn't a profile backup. Pick a .zip made with Back up, or one from Prism Launcher or MultiMC.", 422};
  EXPECT_EQ(backup_refusal(IoError::from_errno(ENOENT)), want);
  EXPECT_EQ(backup_refusal(std::string("central directory missing at /home/me/secret.zip")), want);
}

}  // namespace
}  // namespace tarvik
