#pragma once
// The engine's start-up in two stages (before and after the graphics device
// exists) and its tear-down at quit. Main thread.

// Temp allocator and main thread, the class registry (of the classes the
// host registered before, with RegisterAllClasses), messages, manager class
// IDs, tags and layers, the screen manager and the process-wide state
// of rendering and GUI; the level-load completions. Always true.
bool InitializeEngine();
// Once only (later calls return true at once): prints "Initialize engine
// version: 3.5.7f6", the job scheduler, the shader system, the classes'
// post-initialisation, the message handler tables, the built-in resource
// store and the default shader. Always true.
bool InitializeEngineGraphics();
// Quit: rendering finished, every object destroyed (managers last, the
// player settings at the very end), the class registry and the process-wide
// state released in order.
void CleanupEngine();
// The object half of CleanupEngine.
void CleanupAllObjects();
