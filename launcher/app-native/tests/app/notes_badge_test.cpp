// The notes file read at start and written after changes, the user-data folder, and the
// unread badge's picture, label and calls.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/notes_file.h"
#include "app/unread_badge.h"
#include "app/user_data.h"
#include "i18n/translation.h"
#include "tarvik/testing/temp_dir.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

Json note(std::string title, Json when = 1700000000000ULL) { return Json{{"title", std::move(title)}, {"when", std::move(when)}}; }

std::string doc_of(Json notes) { return to_compact(Json{{"notes", std::move(notes)}}); }

TEST(NotesFileTest, ReadsAtMostTheFirst200ElementsWhateverTheyHold) {
  Json valid = Json::array();
  for (int i = 0; i < 250; ++i) valid.push_back(note("n" + std::to_string(i)));
  auto notes = read_notes_text(doc_of(valid));
  ASSERT_EQ(notes.size(), 200u);
  EXPECT_EQ(notes.front().title, "n0");
  EXPECT_EQ(notes.back().title, "n199");

  Json late = Json::array();
  for (int i = 0; i < 200; ++i) late.push_back(Json{{"title", 5}, {"when", 1}});
  for (int i = 0; i < 20; ++i) late.push_back(note("late"));
  EXPECT_TRUE(read_notes_text(doc_of(late)).empty());
}

TEST(NotesFileTest, SkipsNotesWithoutAWholeUnsignedTime) {
  for (const char* when : {"1.5", "-3", "\"1700000000000\"", "1e3", "null"}) {
    const std::string text = R"({"notes":[{"title":"t","when":)" + std::string(when) + "}]}";
    EXPECT_TRUE(read_notes_text(text).empty()) << when;
  }
  for (const char* broken : {"", "[]", "{}", R"({"notes":{}})", "{not json"}) EXPECT_TRUE(read_notes_text(broken).empty());
}

TEST(NotesFileTest, ReadsMembersWithTheirDefaults) {
  store_light_mode(false);
  const std::string long_title(300, 'x');
  Json n = note(long_title);
  n["kind"] = "Error";
  n["topic"] = "online";
  Json plain = note("p");
  plain["kind"] = "Error";
  Json warning = note("w");
  warning["kind"] = "warning";
  warning["icon"] = "chat";
  warning["read"] = false;
  auto notes = read_notes_text(doc_of({n, plain, warning}));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].title, std::string(200, 'x'));
  EXPECT_FALSE(notes[0].kind.has_value());
  EXPECT_EQ(notes[0].icon, 10);  // the bell
  EXPECT_TRUE(notes[0].read);
  EXPECT_EQ(notes[0].role, ColorRole::Success);
  EXPECT_EQ(notes[1].role, ColorRole::AccentStrong);
  EXPECT_EQ(notes[1].topic, NotificationTopic::Other);
  EXPECT_EQ(notes[2].kind, ToastKind::Warning);
  EXPECT_EQ(notes[2].icon, 22);
  EXPECT_FALSE(notes[2].read);
  EXPECT_EQ(notes[2].role, ColorRole::Warning);
}

TEST(NotesFileTest, TitlesAreCutBetweenCharacters) {
  std::string title;
  for (int i = 0; i < 201; ++i) title += "é";
  auto notes = read_notes_text(doc_of({note(title)}));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title.size(), 400u);
}

TEST(NotesFileTest, WritesACompactSortedDocumentThatReadsBack) {
  std::deque<NotificationNote> notes(2);
  notes[0].title = "a";
  notes[0].time_ms = 5;
  notes[0].icon = 43;  // a warning's default icon has no word
  notes[0].kind = ToastKind::Warning;
  notes[1].title = "b";
  notes[1].body = "x";
  notes[1].icon = 28;
  notes[1].topic = NotificationTopic::Game;
  notes[1].read = true;
  EXPECT_EQ(notes_document(notes),
            R"({"notes":[{"body":"","icon":"","kind":"warning","read":false,"title":"a","topic":"other","when":5},)"
            R"({"body":"x","icon":"sparkle","kind":"","read":true,"title":"b","topic":"game","when":0}],"v":1})");
  auto back = read_notes_text(notes_document(notes));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].icon, 43);
  EXPECT_EQ(back[1].icon, 28);
  EXPECT_FALSE(back[1].kind.has_value());
}

TEST(NotesFileTest, OfTwoQuickSavesTheLaterStaysWhole) {
  testing::TempDir dir;
  const std::string big(200000, 'a');
  for (int round = 0; round < 20; ++round) {
    save_notes_file(dir.path(), "{\"first\":\"" + big + "\"}");
    save_notes_file(dir.path(), "{\"second\":" + std::to_string(round) + "}");
  }
  wait_for_notes_writes();
  std::ifstream in(dir.path() / "notifications.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"second\":19}");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "notifications.json.tmp"));
}

TEST(UserDataFolderTest, OwnFolderWinsElseConfigFolderAndFlavourName) {
  const Flavor stable = read_flavors("stable");
  const Flavor canary = read_flavors("canary");
  FakeEnvironment with_own{{"TARVIK_USER_DATA", "/data/own"}, {"APPDATA", "/cfg"}};
  FakeEnvironment empty_own{{"TARVIK_USER_DATA", ""}, {"APPDATA", "/cfg"}};
  FakeEnvironment none;
  EXPECT_EQ(user_data_folder(with_own, KnownFolders(with_own, {}), canary), "/data/own");
  EXPECT_EQ(user_data_folder(empty_own, KnownFolders(empty_own, {}), stable), std::filesystem::path("/cfg") / stable.user_data);
  EXPECT_EQ(user_data_folder(empty_own, KnownFolders(empty_own, {}), canary), std::filesystem::path("/cfg") / canary.user_data);
  EXPECT_EQ(user_data_folder(none, KnownFolders(none, {}), stable), std::filesystem::path(stable.user_data));
}

// The lit pixels of a picture as rows of '#' and '.', rows 3 to 12 only (the number band).
std::vector<std::string> lit(const BadgePicture& px, const ui::Color& ink) {
  std::vector<std::string> rows;
  const auto r = static_cast<std::uint8_t>(std::lround(ink.r * 255));
  for (int y = 3; y < 13; ++y) {
    std::string row;
    for (int x = 0; x < kBadgeSide; ++x) {
      const std::size_t at = static_cast<std::size_t>((y * kBadgeSide + x) * 4);
      row += px[at] == r && px[at + 3] == 255 && px[at + 1] == 0 ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(UnreadBadgeTest, DrawsOneGlyphUpToNineThenNineAndPlus) {
  const ui::Color disc{0, 0, 1, 1};
  const ui::Color ink{1, 0, 0, 1};
  auto one = lit(badge_picture(1, disc, ink), ink);
  EXPECT_EQ(one[0], ".......##.......");  // ".#." of the one, left edge at x = 5
  EXPECT_EQ(one[2], ".....####.......");  // "##."
  EXPECT_EQ(one[8], ".....######.....");  // "###"
  auto nine = lit(badge_picture(9, disc, ink), ink);
  EXPECT_EQ(nine[6], ".........##.....");  // "..#"
  const auto ten = badge_picture(10, disc, ink);
  EXPECT_EQ(ten, badge_picture(250, disc, ink));
  auto many = lit(ten, ink);
  EXPECT_EQ(many[0], ".######.........");  // the nine at x = 1, the plus's empty top row
  EXPECT_EQ(many[4], ".######..######.");  // both middle rows
  // The disc: a transparent corner, an opaque centre in premultiplied blue.
  const BadgePicture zero = badge_picture(0, disc, ink);
  EXPECT_EQ(zero[3], 0);
  const std::size_t centre = (7 * kBadgeSide + 7) * 4;
  EXPECT_EQ(zero[centre + 2], 255);
  EXPECT_EQ(zero[centre + 3], 255);
}

struct RecordingSink final : BadgeSink {
  struct Call {
    std::uint64_t count;
    std::string label;
    bool picture;
  };
  std::vector<Call>* calls;
  explicit RecordingSink(std::vector<Call>* c) : calls(c) {}
  void show(std::uint64_t count, const std::string& label, const std::optional<BadgePicture>& picture) override {
    calls->push_back({count, label, picture.has_value()});
  }
};

TEST(UnreadBadgeTest, CallsOutOnlyWhenTheCountChanges) {
  set_current_language(0);
  std::vector<RecordingSink::Call> calls;
  UnreadBadge badge(std::make_unique<RecordingSink>(&calls));
  std::deque<NotificationNote> notes(300);
  for (auto& n : notes) n.read = false;
  badge.step(notes);  // no window yet
  EXPECT_TRUE(calls.empty());
  badge.window_recorded(true);
  badge.step(notes);
  badge.step(notes);
  notes.resize(3);
  badge.step(notes);
  badge.step(notes);
  badge.step(notes);
  notes.resize(1);
  badge.step(notes);
  notes.front().read = true;
  badge.step(notes);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].label, "300 unread notifications");
  EXPECT_EQ(calls[1].count, 3u);
  EXPECT_EQ(calls[2].label, "1 unread notification");
  EXPECT_EQ(calls[3].count, 0u);
  EXPECT_FALSE(calls[3].picture);
}

}  // namespace
}  // namespace tarvik::app
