// Helpers for tests that drive the engine: capturing what it logs
// (LogCapture.h), and pointer events as the input layer makes them.
#pragma once

#include <string>

#include "LogCapture.h"
#include "TestUtil.h"
#include "platform/Input.h"

inline PointerEvent pointerAt(float x, float y, int button = kPointerLeft)
{
    PointerEvent p = {};
    p.x = (int)x;
    p.y = (int)y;
    p.fx = x;
    p.fy = y;
    p.button = button;
    return p;
}
