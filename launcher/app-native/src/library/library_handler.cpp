#include "library/library_handler.h"

#include <algorithm>

#include "app/settings_doc.h"
#include "library/selection_actions.h"
#include "replies/lenient.h"

namespace tarvik::app {

TARVIK_DEFINE_MESSAGES(LibraryMessage, TARVIK_LIBRARY_MESSAGES)

namespace {

bool contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

AppTask library_handle(LibraryState& state, const Message& message) {
  auto tag = message.tag_as<LibraryMessage>();
  if (!tag) return {};
  switch (*tag) {
    case LibraryMessage::PickVersionFilter:
    case LibraryMessage::PickLoaderFilter:
    case LibraryMessage::PickGroupFilter: {
      const auto* option = message.get<FilterOption>();
      if (!option) return {};
      auto& field = *tag == LibraryMessage::PickVersionFilter  ? state.version_filter
                    : *tag == LibraryMessage::PickLoaderFilter ? state.loader_filter
                                                               : state.group_filter;
      field = option->value;
      return {};
    }
    case LibraryMessage::PickTarvikFilter: {
      const auto* option = message.get<FilterOption>();
      if (!option) return {};
      state.tarvik_filter = !option->value          ? TarvikFilter::Any
                            : *option->value == "yes" ? TarvikFilter::With
                                                      : TarvikFilter::Without;
      return {};
    }
    case LibraryMessage::SetSelecting: {
      const auto* on = message.get<bool>();
      if (!on) return {};
      if (*on)
        state.selection.emplace();
      else
        state.selection.reset();
      state.delete_dialog.reset();
      return {};
    }
    case LibraryMessage::ToggleSelected: {
      const auto* id = message.get<std::string>();
      if (!id) return {};
      auto& picked = state.selection ? *state.selection : state.selection.emplace();
      auto at = std::find(picked.begin(), picked.end(), *id);
      if (at != picked.end())
        picked.erase(at);
      else
        picked.push_back(*id);
      return {};
    }
    case LibraryMessage::ToggleSelectedGroup: {
      const auto* ids = message.get<std::vector<std::string>>();
      if (!ids) return {};
      auto& picked = state.selection ? *state.selection : state.selection.emplace();
      bool all_picked = !ids->empty() && std::all_of(ids->begin(), ids->end(), [&](const std::string& id) {
        return contains(picked, id);
      });
      if (all_picked) {
        std::erase_if(picked, [&](const std::string& id) { return contains(*ids, id); });
      } else {
        for (const std::string& id : *ids)
          if (!contains(picked, id)) picked.push_back(id);
      }
      return {};
    }
    case LibraryMessage::MoveGroupTextChanged:
      if (const auto* text = message.get<std::string>()) state.group_field = *text;
      return {};
    case LibraryMessage::SelectionAction: {
      const auto* kind = message.get<SelectionActionKind>();
      if (kind && *kind == SelectionActionKind::CloseDeleteDialog) state.delete_dialog.reset();
      return {};
    }
    case LibraryMessage::GridScrolled:
      if (const auto* offset = message.get<float>()) state.grid_offset = std::max(0.0f, *offset);
      return {};
    case LibraryMessage::TourStep: {
      const auto* step = message.get<std::uint64_t>();
      if (!step) return {};
      if (*step == 2) {
        state.tarvik_filter = TarvikFilter::With;
      } else if (*step == 3 || *step == 4 || *step >= 7) {
        state.version_filter.reset();
        state.loader_filter.reset();
        state.group_filter.reset();
        state.tarvik_filter = TarvikFilter::Any;
      }
      return {};
    }
    default:
      return {};
  }
}

std::string group_closed_key(std::string_view group) { return "group.closed." + std::string(group); }

AppTask handle_library(App& app, const Message& message) {
  const Message* inner = message.inner();
  if (!inner) return {};
  auto tag = inner->tag_as<LibraryMessage>();
  if (!tag) return {};
  if (*tag == LibraryMessage::SetLibraryView) {
    const auto* list = inner->get<bool>();
    if (!list) return {};
    return app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:library.view", Json(*list ? "list" : "grid")}));
  }
  if (*tag == LibraryMessage::SelectionAction) {
    const auto* kind = inner->get<SelectionActionKind>();
    if (!kind) return {};
    if (*kind != SelectionActionKind::CloseDeleteDialog) return apply_library_selection(app, *kind);
  }
  if (*tag == LibraryMessage::TourStep) {
    const auto* step = inner->get<std::uint64_t>();
    if (!step) return {};
    // The guided tour's own demonstrations come with the tour.
    if (*step == 0 || *step == 1 || *step == 5 || *step == 6) return {};
  }
  return library_handle(app.library, *inner);
}

AppTask handle_library_search_changed(App& app, const Message& message) {
  if (const auto* text = message.get<std::string>()) app.library.search = cut_code_points(*text, kLibrarySearchLimit);
  return {};
}

AppTask handle_set_library_sort(App& app, const Message& message) {
  if (const auto* key = message.get<std::string>()) app.library.sort = *key;
  return {};
}

AppTask handle_group_closed(App& app, const Message& message) {
  const auto* folding = message.get<GroupFolding>();
  if (!folding) return {};
  std::optional<Json> value;
  if (folding->closed) value = Json(kGroupClosedValue);
  return set_ui_value(app, group_closed_key(folding->group), std::move(value));
}

}  // namespace tarvik::app
