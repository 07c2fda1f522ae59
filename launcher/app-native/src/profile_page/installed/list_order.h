#pragma once
// Which installed items the Installed tab shows and in which order, which selected items an
// action on the selection reaches, and the labels of the content kinds. Nothing here changes
// the page.
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/profile_refresh.h"
#include "profile_page/page_state.h"

namespace tarvik::app {

// "Mod", "Resource pack", "Shader", "Data pack" for the four words, "File" for any other,
// in the current language.
std::string content_kind_label(std::string_view word);

// The update offers by file, built once per view or handler pass: the first offer of each
// file, the files some offer has a version to install for (held or not), and those of them
// that some available offer (not held) names.
struct OffersByFile {
  std::unordered_map<std::string_view, const UpdateChoice*> first;
  std::unordered_set<std::string_view> offered;
  std::unordered_set<std::string_view> available;
  const UpdateChoice* find(std::string_view file) const {
    auto it = first.find(file);
    return it == first.end() ? nullptr : it->second;
  }
};
OffersByFile offers_by_file(std::span<const UpdateChoice> offers);

// What the list shows of `items`: the open kind, the search, the state filter and the sort.
struct ListQuery {
  std::string_view kind_word;
  std::string_view search;
  std::uint8_t filter = 0;  // ContentStateFilter
  std::uint8_t sort = 0;    // ContentSort
};
std::vector<const ContentItem*> matching_content_entries(std::span<const ContentItem> items, const ListQuery& query,
                                                         const OffersByFile& offers);
// The same over the page's own fields.
std::vector<const ContentItem*> matching_content_entries(const ProfilePageState& page);
std::vector<const ContentItem*> matching_content_entries(const ProfilePageState& page, const OffersByFile& offers);

// The file names of the selected items among those shown, in the shown order.
std::vector<std::string> selected_visible_files(std::span<const ContentItem* const> shown,
                                                const std::set<std::string>& selection);
std::vector<std::string> selected_visible_files(const ProfilePageState& page);

}  // namespace tarvik::app
