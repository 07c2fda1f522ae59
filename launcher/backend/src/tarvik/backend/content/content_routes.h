#pragma once
// The route handlers of content installation, mod switches, mod updates, update holds, repair
// and the after-close list.

namespace tarvik {

void register_content_handlers();

}  // namespace tarvik
