/*
 * Reads an element's place as a box or a segment; a mismatch ends in qFatal, naming the element.
 */
#include <forms/definition.h>

namespace forms {

namespace {

template <typename Wanted> const Wanted &placeOf(const ElementDef &def, const char *wanted)
{
    const Wanted *place = std::get_if<Wanted>(&def.place);
    if (!place)
        qFatal("Element %s: its place must be a %s", qPrintable(def.name), wanted);
    // This refers into `def` itself, so the result must not outlive the element.
    return *place;
}

} // namespace

const Box &boxOf(const ElementDef &def)
{
    return placeOf<Box>(def, "box (left, top, width, height)");
}

const Segment &segmentOf(const ElementDef &def)
{
    return placeOf<Segment>(def, "segment (x1, y1, x2, y2)");
}

} // namespace forms
