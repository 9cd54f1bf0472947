#pragma once
// Quitting the player: telling scripts, letting them cancel, and the
// shutdown that follows. Main thread, between frames.

// Sets the input manager's quit-requested flag and sends "OnApplicationQuit"
// to every active game object. When force is false and a receiver cleared
// the flag (Application.CancelQuit), returns false and nothing else happens.
// Otherwise video textures stop, the networking managers disconnect
// (PlayerQuitting), the cursor is shown, released and unlocked, the preload
// manager stops, and the result is true. True at once when the engine never
// started (no player settings in the manager table).
bool NotifyPlayerQuit(bool force);

// Stops frames (pause state 2) and runs NotifyPlayerQuit; a cancelled quit
// sets the pause state to 0 and returns false. Otherwise: the preload manager
// is released, the player preferences are written, with cleanUpEngine the
// engine and then the managed runtime are torn down, the host's input
// services stop and the persistent manager, made by the player's start-up
// under kMemSerialization, is deleted. True once quitting went through.
bool PlayerQuit(bool cleanUpEngine, bool force);
