#pragma once
// The host's pause entry: the player pause state 2 (true) or 0 (false), then
// the preferences saved. The life cycle, the ads and plug-ins call it around
// views of their own. Main thread.

void PauseHost(bool paused);
