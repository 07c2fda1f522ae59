// The modal layer's dialogs: each delete question opens as its own kind, is drawn by the
// one dialog view, and closes with the modal table's closing message.
#include <algorithm>
#include <functional>

#include "app_test_support.h"
#include "app/constructors.h"
#include "app/update_cycle.h"
#include "i18n/translation.h"
#include "motion/motion.h"
#include "root/modal_table.h"
#include "root/page_views.h"

namespace tarvik::app::test {
namespace {

class DialogsViewTest : public WidgetTest {
 protected:
  DialogsViewTest() {
    set_current_language(0);
    h.resize(ui::Size{1280, 800});
    for (const char* id : {"a", "b"}) {
      ProfileEntry p;
      p.id = id;
      p.name = std::string("Pack ") + id;
      app.profiles.push_back(p);
    }
    set_motion_mode("off");  // a closing dialog is then gone at once instead of fading out
  }
  ~DialogsViewTest() override { set_motion_mode(std::nullopt); }
  bool drawn(std::uint8_t kind, std::string_view text) {
    h.view(view_dialogs(app, kind));
    const auto texts = h.draw().all<ui::draw::FillText>();
    return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.paragraph->spec().content == text; });
  }
  App app;
};

TEST_F(DialogsViewTest, each_delete_question_opens_as_its_kind_and_closes_with_its_message) {
  struct Case {
    std::uint8_t kind;
    std::function<void(App&)> open;
    std::string title;
  };
  const std::vector<Case> cases{
      {kDeleteDialog, [](App& a) { a.update(Message(AppMsg::OpenDeleteDialog, std::string("a"))); }, "Delete Pack a?"},
      {kLibraryDialog,
       [](App& a) {
         a.library.selection = std::vector<std::string>{"a", "b"};
         a.update(make::library(Message(LibraryMessage::SelectionAction, SelectionActionKind::AskDelete)));
       },
       "Delete 2 profiles?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_FALSE(drawn(c.kind, c.title));
    c.open(app);
    EXPECT_EQ(active_modal_kind(app), c.kind);
    EXPECT_TRUE(drawn(c.kind, c.title));
    EXPECT_FALSE(drawn(c.kind == kDeleteDialog ? kLibraryDialog : kDeleteDialog, c.title)) << "only its own kind draws it";

    const auto close = dialog_close_message(app, c.kind);
    ASSERT_TRUE(close);
    app.update(*close);
    EXPECT_EQ(active_modal_kind(app), std::nullopt);
    EXPECT_FALSE(drawn(c.kind, c.title));
  }
}

TEST_F(DialogsViewTest, closing_the_library_kind_from_the_table_forgets_the_list) {
  app.library.delete_dialog = std::vector<ProfileRef>{{"a", "Pack a"}};
  EXPECT_TRUE(dialog_is_open(app, kLibraryDialog));
  set_dialog_flag(app, kLibraryDialog, false);
  EXPECT_FALSE(app.library.delete_dialog);
  EXPECT_FALSE(dialog_is_open(app, kLibraryDialog));
}

}  // namespace
}  // namespace tarvik::app::test
