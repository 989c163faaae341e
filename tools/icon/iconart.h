// The artwork of the game's application icon: a white sheet seen in slanting perspective, drawn as
// palette indices on a square grid, in the two sizes that the icon file carries.
#pragma once

#include <QRgb>

#include <array>
#include <vector>

namespace IconArt {

// Indices into the standard 16-colour Windows palette, in its usual order.
enum Colour : int {
    Black = 0,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White,
};

// A grid cell that holds no colour: the desktop shows through it.
inline constexpr int Transparent = -1;

// The 16 colours that Colour names, as RGB.
extern const std::array<QRgb, 16> standardPalette;

// A square grid of palette indices or Transparent; starts fully transparent.
class PixelGrid
{
public:
    explicit PixelGrid(int size);

    int size() const { return m_size; }
    int at(int x, int y) const;
    void set(int x, int y, int colour);

private:
    int m_size;
    std::vector<int> m_cells;
};

// Where the sheet lies within one image. The sheet's left outline is the column `left`; four
// steps of `stepWidth` columns follow, then the right outline. Each step sits one row lower than
// the one before it, and each column of the sheet is `height` rows tall.
struct SheetGeometry
{
    int gridSize;
    int left;
    int top;
    int stepWidth;
    int height;
    int wedgeCentre; // row of the wedge's tip
    int wedgeReach;  // how far the tip stands out from the sheet's right outline
};

inline constexpr int stepCount = 4;

// The motif in the 32 x 32 and 16 x 16 images.
inline constexpr SheetGeometry largeSheet{32, 5, 6, 4, 18, 22, 4};
inline constexpr SheetGeometry smallSheet{16, 2, 2, 2, 10, 11, 2};

PixelGrid drawSheet(const SheetGeometry &geometry);

// The colour, Black or White, that a palette colour takes in the two-colour image.
int monochrome(int colour);

} // namespace IconArt
