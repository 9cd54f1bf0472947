#pragma once
// Destroys every live object, for a test's tear-down or a fuzz input's end.
// IDs are taken first and each looked up again before it goes, since
// destroying one object (a game object) can destroy others with it.
void DestroyEveryObject();
