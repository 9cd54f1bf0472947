#pragma once
// The immediate-mode GUI side of the scripting host, filled in by the GUI
// dispatch when it starts (empty: no script takes part in the GUI). The GUI
// sits above the scripting host, so the host reaches it only through these.
// Main thread only.

class MonoBehaviour;

struct ScriptGUIHooks
{
    // A behaviour whose script has OnGUI joins (true) or leaves (false) its
    // managers: it joins or leaves the GUI dispatch's list.
    void (*enabledChanged)(MonoBehaviour& behaviour, bool enabled) = nullptr;
    // The behaviour's instance is released: its managed ID list lets go of
    // the native one.
    void (*instanceReleased)(MonoBehaviour& behaviour) = nullptr;
    // Deletes the behaviour's GUI record.
    void (*destroyed)(MonoBehaviour& behaviour) = nullptr;
    // The script assemblies are about to be unloaded with every managed
    // object: the in-game windows' managed ID list lets go of its handle.
    void (*assembliesUnloading)() = nullptr;
    // They were loaded again: the in-game windows get a new managed ID list.
    void (*assembliesReloaded)() = nullptr;
};

ScriptGUIHooks& GetScriptGUIHooks();
