#pragma once
// Screen rectangles for UI layout and hit-testing.
//
// Screen space is in pixels with the origin at the top-left corner and y growing downward,
// the convention of window systems and mouse events.

#include "engine/base/Math.h"

namespace jb {

/// An axis-aligned rectangle: x, y is the top-left corner, width and height in pixels.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// True when p lies inside; the left and top edges are inside, the right and bottom edges
    /// are not, so two adjacent rectangles never both contain a point. Empty rectangles (zero
    /// or negative size, or NaN) contain nothing.
    bool contains(Vec2 p) const {
        return width > 0 && height > 0 && p.x >= x && p.x < x + width && p.y >= y &&
               p.y < y + height;
    }
    static Rect fromMinMax(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace jb
