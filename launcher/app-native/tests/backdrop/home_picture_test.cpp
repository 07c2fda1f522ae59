// The player's own Home picture: its stored size and form, the files left in the folder,
// the dialog's question, and the settings the picked path ends in.
#include "backdrop/home_picture.h"

#include <fstream>

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include "i18n/translation.h"
#include "pictures/qimage_pixels.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;

void write_bytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

void write_picture(const fs::path& p, int w, int h, const char* format, QColor colour = QColor(30, 120, 200)) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  write_bytes(p, encode_picture(image, format));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Answers every question at once with a set path (or nothing) and keeps the questions.
class AnsweringDialogs final : public FileDialogs {
 public:
  explicit AnsweringDialogs(std::optional<fs::path> answer) : answer_(std::move(answer)) {}
  void open_file(std::string title, std::optional<FileTypeFilter> filter, DialogAnswer answer) override {
    asked.push_back(DialogQuestion{DialogKind::Open, std::move(title), "", std::move(filter)});
    answer(answer_);
  }
  void save_file(std::string, std::string, std::optional<FileTypeFilter>, DialogAnswer answer) override {
    answer(std::nullopt);
  }
  void pick_folder(std::string, DialogAnswer answer) override { answer(std::nullopt); }
  std::vector<DialogQuestion> asked;

 private:
  std::optional<fs::path> answer_;
};

TEST(HomePicture, StoredSizes) {
  struct Case {
    int w, h, out_w, out_h;
  } cases[] = {{5120, 1600, 2560, 800}, {1000, 4000, 400, 1600}, {2560, 1600, 2560, 1600}, {9000, 1, 2560, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(home_picture_size(c.w, c.h), std::make_pair(c.out_w, c.out_h)) << c.w << "x" << c.h;
  }
  testing::TempDir tmp;
  write_picture(tmp / "wide.png", 5120, 1600, "PNG");
  const auto stored = save_home_background(tmp / "wide.png", tmp / "home", 1234);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, tmp / "home" / "backgrounds" / "home-1234.jpg");
  QImageReader reader(QString::fromStdString(stored->string()));
  EXPECT_EQ(reader.format().toStdString(), "jpeg");
  EXPECT_EQ(reader.size(), QSize(2560, 800));
}

TEST(HomePicture, TransparencyIsDroppedKeepingTheStoredColours) {
  testing::TempDir tmp;
  write_picture(tmp / "clear.png", 64, 32, "PNG", QColor(200, 40, 90, 0));
  const auto stored = save_home_background(tmp / "clear.png", tmp / "home", 1);
  ASSERT_TRUE(stored);
  const QImage back(QString::fromStdString(stored->string()));
  EXPECT_FALSE(back.hasAlphaChannel());
  const QColor c = back.pixelColor(32, 16);
  EXPECT_NEAR(c.red(), 200, 6);
  EXPECT_NEAR(c.green(), 40, 6);
  EXPECT_NEAR(c.blue(), 90, 6);
}

TEST(HomePicture, ContentDecidesAndOnlyTheNewestCopyStays) {
  testing::TempDir tmp;
  write_picture(tmp / "photo.png", 40, 30, "JPEG");
  write_bytes(tmp / "notes.jpg", "just some text");
  const fs::path folder = tmp / "home" / "backgrounds";
  EXPECT_FALSE(save_home_background(tmp / "notes.jpg", tmp / "home", 5));
  EXPECT_FALSE(save_home_background(tmp / "missing.png", tmp / "home", 5));

  fs::create_directories(folder);
  write_bytes(folder / "mine.jpg", "the player's own file");
  const auto first = save_home_background(tmp / "photo.png", tmp / "home", 10);
  ASSERT_TRUE(first);
  const auto second = save_home_background(tmp / "photo.png", tmp / "home", 20);
  ASSERT_TRUE(second);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"home-20.jpg", "mine.jpg"}));
  // Picking the picture in use: read first, then replaced by a new name.
  const auto again = save_home_background(*second, tmp / "home", 30);
  ASSERT_TRUE(again);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"home-30.jpg", "mine.jpg"}));
  EXPECT_EQ(save_home_background(*again, tmp / "home", -7)->filename(), "home-0.jpg");
}

TEST(HomePicture, TheDialogAndWhatThePickEndsIn) {
  testing::TempDir tmp;
  write_picture(tmp / "photo.webp.png", 40, 30, "PNG");
  FakeClock clock;
  set_current_language(0);
  AnsweringDialogs closed(std::nullopt);
  EXPECT_TRUE(pick_home_picture(closed, [&] { return std::optional<fs::path>(tmp / "home"); }, clock).is_null());
  ASSERT_EQ(closed.asked.size(), 1u);
  EXPECT_EQ(closed.asked[0].title, "Choose a picture for Home");
  EXPECT_EQ(closed.asked[0].filter,
            (FileTypeFilter{"Picture", {"*.png", "*.jpg", "*.jpeg", "*.webp"}}));

  AnsweringDialogs chosen(tmp / "photo.webp.png");
  EXPECT_TRUE(pick_home_picture(chosen, [] { return std::optional<fs::path>(); }, clock).is_null())
      << "no back end";
  EXPECT_FALSE(fs::exists(tmp / "home"));
  const Json stored = pick_home_picture(chosen, [&] { return std::optional<fs::path>(tmp / "home"); }, clock);
  ASSERT_TRUE(stored.is_string());
  EXPECT_TRUE(fs::exists(stored.get<std::string>()));

  const std::size_t german = *parse_language_code("de");
  const std::string saved(translation_document(german));
  replace_translation_document(german, R"({"Choose a picture for Home": "Bild für Home wählen"})");
  set_current_language(german);
  const DialogQuestion q = home_picture_question();
  EXPECT_EQ(q.title, "Bild für Home wählen");
  EXPECT_EQ(q.filter->name, "Picture") << "no entry: English";
  replace_translation_document(german, saved);
  set_current_language(0);
}

TEST(HomePicture, APickedPathBecomesTheOwnBackground) {
  testing::TempDir tmp;
  write_bytes(tmp / "home-1.jpg", "x");
  App app;
  app.settings = Json{{"ui", {{"background", "banner"}}}};
  app.handle(Message(AppMsg::BackgroundPicked, Json(nullptr)));
  EXPECT_EQ(app.settings["ui"], (Json{{"background", "banner"}})) << "nothing picked: nothing changes";
  app.handle(Message(AppMsg::BackgroundPicked, Json((tmp / "home-1.jpg").string())));
  EXPECT_EQ(app.settings["ui"]["backgroundFile"], (tmp / "home-1.jpg").string());
  EXPECT_EQ(app.settings["ui"]["background"], "own");
}

}  // namespace
}  // namespace tarvik::app
