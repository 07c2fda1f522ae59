#pragma once
// The profile store's route handlers: creation, rename and settings, deletion, duplication.
namespace tarvik {

void register_profile_handlers();

}  // namespace tarvik
