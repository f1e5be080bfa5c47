// The renderer on the video layer's window: opens video, then sets up the
// renderer, the first viewport (800 x 480 logical units over the window) and
// the blend state, and keeps the renderer and the registered viewports in
// step with the window from then on.
#pragma once

// initVideo() followed by the renderer's set-up. False when video failed
// (the renderer stays headless then).
bool initDisplay();
