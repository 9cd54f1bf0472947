#pragma once
// The back buffer's window rectangle, which the render manager (Runtime/Camera,
// which builds on the textures) keeps and lends here for as long as it lives:
// a render texture that gives the screen back sets the whole window as the
// viewport, and pixels read from the screen start at the window's origin.
// Main thread.

#include "Runtime/Math/Rect.h"

class Object;

// manager lends rect, which stays valid until it takes it back with null.
void LendBackBufferWindowRect(const Object* manager, const Rectf* rect);

// [Units: pixels] The window rectangle of the render manager in the manager
// table, or null when there is none.
const Rectf* GetBackBufferWindowRect();
