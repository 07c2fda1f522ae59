// The body of the modal layer: the dialog of each kind the modal table opens. Kinds whose
// dialog is not drawn yet show nothing.
#include "app/update_cycle.h"
#include "library/delete_dialogs.h"
#include "root/page_views.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {

ui::Element view_dialogs(const App& app, std::uint8_t kind) {
  std::optional<ui::Element> dialog;
  switch (kind) {
    case kDeleteDialog: dialog = view_delete_profile_dialog(app); break;
    case kLibraryDialog: dialog = view_library_delete_dialog(app); break;
    default: break;
  }
  if (dialog) return std::move(*dialog);
  return ui::Space(ui::Length::shrink(), ui::Length::shrink());
}

}  // namespace tarvik::app
