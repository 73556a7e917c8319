#pragma once

// Points and rectangles of the chart, in 32-bit floats as the files keep
// them; flipped coordinates (y grows downwards).

struct KPPoint
{
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const KPPoint &, const KPPoint &) = default;
};

struct KPRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // The platform's point-in-rectangle test: the left and top edges are
    // inside, the right and bottom edges are not.
    bool contains(const KPPoint &p) const
    {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }

    friend bool operator==(const KPRect &, const KPRect &) = default;
};
