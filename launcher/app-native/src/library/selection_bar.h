#pragma once
// The Library's selection bar: how many profiles are picked, the actions on all of them,
// the "Move to group" box, picking every shown profile at once, and "Done".
#include <string>
#include <vector>

#include "app/app.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// Drawn only in selection mode. `visible_ids` are the profiles the page shows, in order.
ui::Element view_selection_bar(const App& app, const std::vector<std::string>& visible_ids);

}  // namespace tarvik::app
