#pragma once

#include "model/kpgeometry.h"

// A rectangle as an object of its own, so that lists of rectangles (a task's
// bars) can be kept and archived. A plain value: copies never alias.
class NSRectObject
{
public:
    NSRectObject() = default;
    explicit NSRectObject(const KPRect &rect)
        : m_rect(rect)
    {
    }

    KPRect rect() const { return m_rect; }

    friend bool operator==(const NSRectObject &, const NSRectObject &) = default;

private:
    KPRect m_rect;
};
