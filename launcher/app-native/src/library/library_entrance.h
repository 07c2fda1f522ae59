#pragma once
// How far the Library's k-th shown card or row (counted over all groups, from 0) has slid in
// since the Library page came in: 0 to 1, and 0 while the window's page entrance belongs to
// another page or has not been recorded.
#include <cstdint>

#include "app/app.h"

namespace tarvik::app {

float library_entrance(const App& app, std::uint64_t k);

}  // namespace tarvik::app
