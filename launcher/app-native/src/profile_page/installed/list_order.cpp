#include "profile_page/installed/list_order.h"

#include <algorithm>
#include <array>

#include "i18n/translation.h"
#include "tarvik/text.h"
#include "text/case_mapping.h"

namespace tarvik::app {

namespace {

constexpr std::array<std::string_view, 4> kKindLabels{"Mod", "Resource pack", "Shader", "Data pack"};

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::string content_kind_label(std::string_view word) {
  for (std::uint8_t kind = 0; kind < kKindLabels.size(); ++kind)
    if (word == content_kind_word(kind)) return std::string(translate(kKindLabels[kind]));
  return std::string(translate("File"));
}

OffersByFile offers_by_file(std::span<const UpdateChoice> offers) {
  OffersByFile out;
  out.first.reserve(offers.size());
  for (const UpdateChoice& offer : offers) {
    out.first.try_emplace(offer.file, &offer);
    if (!offer.to_id.empty()) out.offered.insert(offer.file);
    if (offer.available()) out.available.insert(offer.file);
  }
  return out;
}

std::vector<const ContentItem*> matching_content_entries(std::span<const ContentItem> items, const ListQuery& query,
                                                         const OffersByFile& offers) {
  const std::string needle = lower_case(trim_unicode(query.search));
  struct Kept {
    const ContentItem* item;
    std::string title;
  };
  std::vector<Kept> kept;
  for (const ContentItem& item : items) {
    if (item.type != query.kind_word) continue;
    std::string title = lower_case(item.name);
    if (!needle.empty() && !contains(title, needle) && !contains(lower_case(item.file), needle) &&
        !contains(lower_case(item.author), needle))
      continue;
    switch (query.filter) {
      case 1:
        if (!item.enabled) continue;
        break;
      case 2:
        if (item.enabled) continue;
        break;
      case 3:
        if (!offers.available.contains(item.file)) continue;
        break;
      default: break;
    }
    kept.push_back(Kept{&item, std::move(title)});
  }
  switch (query.sort) {
    case 1:
      std::stable_sort(kept.begin(), kept.end(),
                       [](const Kept& a, const Kept& b) { return a.item->added > b.item->added; });
      break;
    case 2:
      std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.item->enabled != b.item->enabled) return a.item->enabled;
        return a.title < b.title;
      });
      break;
    default:
      std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.title < b.title; });
      break;
  }
  std::vector<const ContentItem*> out;
  out.reserve(kept.size());
  for (const Kept& k : kept) out.push_back(k.item);
  return out;
}

std::vector<const ContentItem*> matching_content_entries(const ProfilePageState& page, const OffersByFile& offers) {
  const std::string word = content_kind_word(page.content_kind);
  return matching_content_entries(page.items, ListQuery{word, page.list_search, page.status_filter, page.list_sort},
                                  offers);
}

std::vector<const ContentItem*> matching_content_entries(const ProfilePageState& page) {
  return matching_content_entries(page, offers_by_file(page.mod_updates));
}

std::vector<std::string> selected_visible_files(std::span<const ContentItem* const> shown,
                                                const std::set<std::string>& selection) {
  std::vector<std::string> out;
  if (selection.empty()) return out;
  for (const ContentItem* item : shown)
    if (selection.contains(item->file)) out.push_back(item->file);
  return out;
}

std::vector<std::string> selected_visible_files(const ProfilePageState& page) {
  return selected_visible_files(matching_content_entries(page), page.selection);
}

}  // namespace tarvik::app
