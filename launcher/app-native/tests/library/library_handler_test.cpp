// The Library's update: filters, selection, the delete dialog, the search limit, the
// view and sort settings and group folding, through the application's update.
#include "../app/handle_spine_support.h"
#include "app/constructors.h"
#include "library/library_handler.h"

namespace tarvik::app::test {
namespace {

using library_handler = SpineTest;
using Ids = std::vector<std::string>;

template <class T>
Message lib(LibraryMessage tag, T payload) {
  return make::library(Message(tag, std::move(payload)));
}

TEST_F(library_handler, toggles_start_selection_mode_and_group_toggle_adds_then_removes) {
  send(lib(LibraryMessage::ToggleSelected, std::string("b")));
  EXPECT_EQ(app.library.selection, Ids{"b"});
  send(lib(LibraryMessage::ToggleSelected, std::string("b")));
  EXPECT_EQ(app.library.selection, Ids{}) << "unpicking the last keeps selection mode on";

  app.library.selection.reset();
  send(lib(LibraryMessage::ToggleSelectedGroup, Ids{}));
  EXPECT_EQ(app.library.selection, Ids{});

  app.library.selection = Ids{"z", "b", "a"};
  send(lib(LibraryMessage::ToggleSelectedGroup, Ids{"a", "b", "c"}));
  EXPECT_EQ(app.library.selection, (Ids{"z", "b", "a", "c"}));
  send(lib(LibraryMessage::ToggleSelectedGroup, Ids{"a", "b", "c"}));
  EXPECT_EQ(app.library.selection, Ids{"z"});
}

TEST_F(library_handler, set_selecting_always_closes_the_delete_dialog) {
  for (bool on : {false, true}) {
    app.library.selection = Ids{"a"};
    app.library.delete_dialog = std::vector<ProfileRef>{{"a", "A"}};
    send(lib(LibraryMessage::SetSelecting, on));
    EXPECT_FALSE(app.library.delete_dialog);
    EXPECT_EQ(app.library.selection, on ? std::optional<Ids>(Ids{}) : std::nullopt);
  }
}

TEST_F(library_handler, filters_store_the_option_key) {
  struct Case {
    std::optional<std::string> value;
    TarvikFilter expected;
  };
  for (const Case& c : std::vector<Case>{{"yes", TarvikFilter::With},
                                         {"no", TarvikFilter::Without},
                                         {"x", TarvikFilter::Without},
                                         {std::nullopt, TarvikFilter::Any}}) {
    send(lib(LibraryMessage::PickTarvikFilter, FilterOption{c.value, "label"}));
    EXPECT_EQ(app.library.tarvik_filter, c.expected) << c.value.value_or("none");
  }
  send(lib(LibraryMessage::PickGroupFilter, FilterOption{"Modded/Survival", "Modded › Survival"}));
  send(lib(LibraryMessage::PickLoaderFilter, FilterOption{"fabric", "Fabric"}));
  send(lib(LibraryMessage::PickVersionFilter, FilterOption{std::nullopt, "Any version"}));
  EXPECT_EQ(app.library.group_filter, "Modded/Survival");
  EXPECT_EQ(app.library.loader_filter, "fabric");
  EXPECT_FALSE(app.library.version_filter);
}

TEST_F(library_handler, routing_keeps_bulk_actions_and_tour_demonstrations_away) {
  app.library.delete_dialog = std::vector<ProfileRef>{{"a", "A"}};
  send(lib(LibraryMessage::SelectionAction, SelectionActionKind::Duplicate));
  EXPECT_TRUE(app.library.delete_dialog);
  send(lib(LibraryMessage::SelectionAction, SelectionActionKind::CloseDeleteDialog));
  EXPECT_FALSE(app.library.delete_dialog);

  struct Case {
    std::uint64_t step;
    TarvikFilter expected;
  };
  for (const Case& c : std::vector<Case>{{2, TarvikFilter::With}, {1, TarvikFilter::With}, {3, TarvikFilter::Any},
                                         {2, TarvikFilter::With}, {6, TarvikFilter::With}, {7, TarvikFilter::Any}}) {
    app.library.loader_filter = "fabric";
    send(lib(LibraryMessage::TourStep, c.step));
    EXPECT_EQ(app.library.tarvik_filter, c.expected) << c.step;
    EXPECT_EQ(app.library.loader_filter.has_value(), c.expected == TarvikFilter::With) << c.step;
  }
}

TEST_F(library_handler, search_keeps_48_characters_and_sort_keeps_the_key) {
  std::string typed;
  for (int i = 0; i < 60; ++i) typed += "é";
  send(make::library_search_changed(typed));
  EXPECT_EQ(app.library.search, typed.substr(0, 96));
  send(Message(AppMsg::SetLibrarySort, std::string("Most played")));
  EXPECT_EQ(app.library.sort, "Most played");
  send(lib(LibraryMessage::MoveGroupTextChanged, std::string("Modded")));
  EXPECT_EQ(app.library.group_field, "Modded");
}

TEST_F(library_handler, view_switch_and_group_folding_are_saved_ui_settings) {
  load();
  AppTask saved = send(lib(LibraryMessage::SetLibraryView, true));
  EXPECT_EQ(app.settings["ui"]["library.view"], "list");
  EXPECT_FALSE(saved.requests().empty()) << "the settings are saved";
  send(lib(LibraryMessage::SetLibraryView, false));
  EXPECT_EQ(app.settings["ui"]["library.view"], "grid");

  send(Message(AppMsg::GroupClosed, GroupFolding{"Modded/Survival", true}));
  EXPECT_EQ(app.settings["ui"]["group.closed.Modded/Survival"], "true");
  send(Message(AppMsg::GroupClosed, GroupFolding{"Modded/Survival", false}));
  EXPECT_FALSE(app.settings["ui"].contains("group.closed.Modded/Survival"));
}

TEST(library_reply_test, only_the_integer_200_passes) {
  struct Case {
    Json status;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{{200, true}, {"200", false}, {200.5, false}, {-200, false}, {nullptr, false}}) {
    Json reply{{"data", Json::object()}};
    if (!c.status.is_null()) reply["status"] = c.status;
    EXPECT_EQ(reply_succeeded(reply), c.ok) << c.status.dump();
  }
}

}  // namespace
}  // namespace tarvik::app::test
