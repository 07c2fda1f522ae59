#pragma once
// The request handlers of game preparation: the profile's Java and graphics settings.
namespace tarvik {

void register_prepare_handlers();

}  // namespace tarvik
