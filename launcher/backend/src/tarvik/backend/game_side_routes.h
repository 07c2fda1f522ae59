#pragma once
// The routes the window uses beside a game: versions, system facts and folders, local files,
// live changes, warm-up and the verified profile copy.
namespace tarvik {
void register_game_side_handlers();
}
