#pragma once
// The Library's List mode: group headings and one row per shown profile with its banner,
// name, facts and actions; a right press swaps a row's actions for its menu items.
#include <optional>
#include <vector>

#include "app/app.h"
#include "library/library_model.h"
#include "library/library_view.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// How far the k-th row (counted across groups, from 0) has slid in, 0 to 1; 0 when the
// Library was not the page last entered.
float list_row_entrance(const App& app, std::uint64_t k);

ui::Element view_library_list_row(const App& app, const ProfileEntry& entry, const LibraryInputs& in, std::uint64_t k);

// The rows of the buckets under their headings (headings only when a bucket is named), in
// a scroll area.
ui::Element view_library_list(const App& app, const LibraryInputs& in, const std::vector<ProfileGroupBucket>& buckets);

}  // namespace tarvik::app
