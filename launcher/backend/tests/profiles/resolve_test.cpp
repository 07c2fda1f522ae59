// The profile folder lookup that every per-profile route starts with, through GET /instances/{id}/path.
#include <gtest/gtest.h>

#include "profile_route_fixture.h"
#include "tarvik/backend/profiles/profile_dir.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

class ProfileResolveTest : public ProfileRouteTest {};

TEST_F(ProfileResolveTest, PathRouteAndWhatStandsOnTheWay) {
  std::string id = create("Here");
  std::string upper = id;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string bare = id;
  std::erase(bare, '-');
  for (const std::string& bad : {upper, bare, "{" + id + "}", " " + id, id + " "})
    EXPECT_EQ(resolve_profile_dir(home(), bad).error(), (BackendError{"Invalid profile settings.", 400})) << bad;

  write_file(profile_dir(id) / "tarvik" / "version-change.json", "");
  Json reply = request("GET", "/instances/" + id + "/path");
  EXPECT_EQ(status(reply), 409);
  EXPECT_EQ(error(reply), "A version change needs recovery. Refresh Library before launching.");
  EXPECT_TRUE(fs::exists(profile_dir(id) / "tarvik" / "version-change.json"));  // only read
  fs::remove(profile_dir(id) / "tarvik" / "version-change.json");

  // The whole instances folder as a link.
  fs::rename(home() / "instances", dir_ / "moved");
  fs::create_directory_symlink(dir_ / "moved", home() / "instances");
  EXPECT_EQ(resolve_profile_dir(home(), id).error(), (BackendError{"The saved document could not be read.", 500}));
  fs::remove(home() / "instances");
  EXPECT_EQ(resolve_profile_dir(home(), id).error(), (BackendError{"Profile not found.", 404}));
}

}  // namespace
}  // namespace tarvik::testing
