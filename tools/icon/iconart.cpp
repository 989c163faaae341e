// Draws the application icon's motif column by column onto palette grids.
#include "iconart.h"

#include <QColor>

#include <cstdlib>

namespace IconArt {

const std::array<QRgb, 16> standardPalette = {
    qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
    qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
    qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
    qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF),
};

PixelGrid::PixelGrid(int size) : m_size(size), m_cells(static_cast<std::size_t>(size * size), Transparent) {}

int PixelGrid::at(int x, int y) const
{
    return m_cells[static_cast<std::size_t>(y * m_size + x)];
}

void PixelGrid::set(int x, int y, int colour)
{
    // The geometry is fixed at compile time; drawing outside the grid is a mistake in it.
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        std::abort();
    m_cells[static_cast<std::size_t>(y * m_size + x)] = colour;
}

namespace {

void fillColumn(PixelGrid &grid, int x, int top, int bottom, int colour)
{
    for (int y = top; y <= bottom; ++y)
        grid.set(x, y, colour);
}

// One inner column of a step, top to bottom: the title band (black, light cyan, black), the
// silver line beneath it, the white sheet, the silver shading and the black bottom outline.
void drawInnerColumn(PixelGrid &grid, int x, int top, int bottom)
{
    grid.set(x, top, Black);
    grid.set(x, top + 1, Aqua);
    grid.set(x, top + 2, Black);
    grid.set(x, top + 3, Silver);
    fillColumn(grid, x, top + 4, bottom - 2, White);
    grid.set(x, bottom - 1, Silver);
    grid.set(x, bottom, Black);
}

} // namespace

PixelGrid drawSheet(const SheetGeometry &g)
{
    PixelGrid grid(g.gridSize);

    // The left outline stands with the first step, the right outline with the last.
    fillColumn(grid, g.left, g.top, g.top + g.height - 1, Black);
    for (int step = 0; step < stepCount; ++step) {
        const int top = g.top + step;
        for (int i = 0; i < g.stepWidth; ++i)
            drawInnerColumn(grid, g.left + 1 + step * g.stepWidth + i, top, top + g.height - 1);
    }
    const int right = g.left + 1 + stepCount * g.stepWidth;
    const int rightTop = g.top + stepCount - 1;
    fillColumn(grid, right, rightTop, rightTop + g.height - 1, Black);

    // The wedge: rows shorten by one pixel with each row away from the tip's row.
    for (int distance = 0; distance < g.wedgeReach; ++distance) {
        for (int x = right + 1; x <= right + g.wedgeReach - distance; ++x) {
            grid.set(x, g.wedgeCentre - distance, Grey);
            grid.set(x, g.wedgeCentre + distance, Grey);
        }
    }
    return grid;
}

int monochrome(int colour)
{
    // Light colours (white, silver, light cyan) read as the paper, darker ones as the ink, so
    // the title band keeps its black lines and the grey wedge stays visible.
    return qGray(standardPalette[static_cast<std::size_t>(colour)]) > 0x80 ? White : Black;
}

} // namespace IconArt
