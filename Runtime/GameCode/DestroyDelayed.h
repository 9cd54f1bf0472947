#pragma once
// Destruction after a delay, through a delayed call of the passes after each
// fixed step and after the update passes. Main thread only.

class Object;

// Destroys the object at once (DestroyObjectImmediateChecked, not forced) in
// the first such pass at or after seconds of game time from now; a negative
// delay is due at once. When the object is destroyed by other means first,
// the call is dropped. Null does nothing.
void DestroyObjectDelayed(Object* object, float seconds);
