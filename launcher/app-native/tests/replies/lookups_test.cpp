#include "replies/lookups.h"

#include <gtest/gtest.h>

#include "replies_test_support.h"

namespace tarvik::app {
namespace {

using testing::ReplyReaderTest;

using testing::parse;

// Stand-in element reader: objects with a text "id"; others are refused.
std::optional<std::string> read_id(const Json& e) { return read_required_text(e, "id"); }

struct Post {
  std::string id;
  bool pinned = false;
  friend bool operator==(const Post&, const Post&) = default;
};
std::optional<Post> read_post(const Json& e) {
  auto id = read_required_text(e, "id");
  if (!id) return std::nullopt;
  return Post{*id, read_flag(e, "pinned")};
}

class Lookups : public ReplyReaderTest {};

TEST_F(Lookups, element_readers_skip_what_they_refuse) {
  EXPECT_EQ(read_events_list(parse(R"({"events": [{"x": 1}, {"id": "y"}]})"), read_id),
            (std::vector<std::string>{"y"}));
  EXPECT_TRUE(read_events_list(parse(R"({"events": {}})"), read_id).empty());
  EXPECT_EQ(read_fairplay_findings(parse(R"([{"id": "f"}, 3])"), read_id), (std::vector<std::string>{"f"}));
  EXPECT_TRUE(read_fairplay_findings(parse(R"({"id": "f"})"), read_id).empty());
}

TEST_F(Lookups, hub_posts_put_pinned_first_and_keep_order) {
  auto [posts, polls] = read_hub_posts(
      parse(R"({"posts": [{"id": "1"}, {"id": "2"}, {"x": 0}, {"id": "3"}, {"id": "4", "pinned": true}, {"id": "5"}],
                "polls": [{"id": "p"}, 4]})"),
      read_post, read_id, [](const Post& p) { return p.pinned; });
  std::vector<std::string> order;
  for (const Post& p : posts) order.push_back(p.id);
  EXPECT_EQ(order, (std::vector<std::string>{"4", "1", "2", "3", "5"}));
  EXPECT_EQ(polls, (std::vector<std::string>{"p"}));
}

TEST_F(Lookups, hub_error_text) {
  EXPECT_EQ(read_hub_error(parse(R"({"data": {"error": "not_found"}})"), "fallback"), "fallback");
  EXPECT_EQ(read_hub_error(parse(R"({"data": {"error": "The hub is down."}})"), "fallback"), "The hub is down.");
  EXPECT_EQ(read_hub_error(parse(R"({"data": {"error": "The hub is down.", "message": "Try later"}})"), "f"),
            "Try later");
  EXPECT_EQ(read_hub_error(parse(R"({"data": "text"})"), "fallback"), "fallback");
}

TEST_F(Lookups, pets_and_colours) {
  EXPECT_EQ(pet_by_id("Moss"), nullptr);
  ASSERT_NE(pet_by_id("moss"), nullptr);
  EXPECT_EQ(pet_by_id("moss")->name, "Moss");
  EXPECT_EQ(pet_by_id("rivet")->colour, (std::array<std::uint8_t, 3>{0x1D, 0x1C, 0x24}));
  EXPECT_EQ(pet_info_table()[0].id, "cinder");
  for (const char* ok : {" #9a50c2 ", "##9A50C2", "9a50c2"})
    EXPECT_EQ(parse_hex_colour(ok), (RgbColour{0x9a, 0x50, 0xc2})) << ok;
  for (const char* bad : {"9a50c", "#9a50c2ff", "#9a50cg", "", "#"}) EXPECT_FALSE(parse_hex_colour(bad)) << bad;
}

TEST_F(Lookups, bounded_lists_count_only_accepted_elements) {
  Json gallery = Json::array();
  for (int i = 0; i < 20; ++i) gallery.push_back(i == 2 ? Json(5) : Json{{"id", std::to_string(i)}});
  auto items = read_gallery_items(Json{{"gallery", gallery}}, read_id);
  ASSERT_EQ(items.size(), 12u);
  EXPECT_EQ(items[2], "3");
  EXPECT_EQ(items.back(), "12");

  Json mods = Json::array();
  for (int i = 0; i < 250; ++i) {
    mods.push_back("mod" + std::to_string(i));
    if (i == 0) mods.push_back(7);
  }
  auto server_mods = read_server_mods(Json{{"mods", mods}});
  ASSERT_EQ(server_mods.size(), 200u);
  EXPECT_EQ(server_mods.back(), "mod199");

  Json invited = Json::array();
  for (int i = 0; i < 10; ++i) invited.push_back(Json{{"id", std::to_string(i)}});
  EXPECT_EQ(read_party_invites(Json{{"invited", invited}}, read_id).size(), 8u);
  EXPECT_TRUE(read_party_invites(Json::object(), read_id).empty());
}

TEST_F(Lookups, deadline_timer_yields_once) {
  FakeClock clock;
  DeadlineTimer past = deadline_timer(clock.monotonic_now() - std::chrono::seconds(1));
  const auto before = clock.monotonic_now();
  EXPECT_TRUE(past.next(clock));
  EXPECT_EQ(clock.monotonic_now(), before);  // no wait for a past instant
  EXPECT_FALSE(past.next(clock));

  DeadlineTimer future = deadline_timer(clock.monotonic_now() + std::chrono::seconds(3));
  EXPECT_TRUE(future.next(clock));
  EXPECT_EQ(clock.monotonic_now(), before + std::chrono::seconds(3));
  EXPECT_FALSE(future.next(clock));
}

}  // namespace
}  // namespace tarvik::app
