#pragma once

namespace Enums {

// The screen the game is on.
enum class UISTATE : int {
    LOADING = 0,
    MAINMENU = 1,
    GAMEPLAY = 2,
    WIN = 3,
    LOSE = 4,
    LEAVECONFIRM = 5,
    SHOP = 6,
    PAUSE = 7,
};

// The shop's tabs.
enum class SHOP : int {
    BALL = 0,
    CHARACTER = 1,
};

}  // namespace Enums
