#pragma once
// The cameras' side of scripts with OnRenderImage, filled in by the camera
// class when it registers (empty: scripts add no image effects). Cameras sit
// above the scripting host, so the host reaches them only through this.
// Main thread only.

class MonoBehaviour;

struct ScriptImageEffectHooks
{
    // A behaviour whose script has OnRenderImage joins (true) or leaves
    // (false) its managers: its effect joins or leaves the chain of the
    // camera on its game object, when there is one.
    void (*enabledChanged)(MonoBehaviour& behaviour, bool enabled) = nullptr;
};

ScriptImageEffectHooks& GetScriptImageEffectHooks();
