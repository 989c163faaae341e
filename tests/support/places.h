// Where each thing of both windows lies, in the game's own pixels: a window's client area on the
// screen, anything else within its window's client area. Plain data without Qt, so that the
// benchmark's X client reads the very places the tests hold the game to; the tests read them through
// model.h, which holds every other fact of the game.
#pragma once

namespace model::places {

struct Rect
{
    int left, top, width, height;
    constexpr int centreX() const { return left + width / 2; }
    constexpr int centreY() const { return top + height / 2; }
};

// The windows' client areas on the screen.
inline constexpr Rect kIntroClientArea{145, 144, 244, 269};
inline constexpr Rect kSceneClientArea{46, 80, 651, 455};

// The intro's elements.
inline constexpr Rect kStoryBox{5, 85, 226, 146};
inline constexpr Rect kBeginButton{155, 240, 81, 21};
inline constexpr Rect kTitlePicture{5, 5, 174, 59};

// The scene's buttons and pictures.
inline constexpr Rect kQuitButton{570, 5, 61, 16};
inline constexpr Rect kAboutButton{570, 25, 61, 16};
inline constexpr Rect kQuib{415, 370, 40, 44};
inline constexpr Rect kWashedOut{315, 380, 78, 64};
inline constexpr Rect kInventoryBucket{10, 10, 41, 32};
inline constexpr Rect kBucket{205, 255, 45, 37};
inline constexpr Rect kFire2{313, 339, 86, 106}; // the second frame, within the first
inline constexpr Rect kFire1{311, 339, 92, 106};
inline constexpr Rect kSun{209, 59, 41, 39};
inline constexpr Rect kFarmyard{5, 50, 640, 400};

} // namespace model::places
