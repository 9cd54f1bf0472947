#pragma once
// What the last Material.SetPass that reached the shader activated, for
// drawing by hand from script (Renderer.Render, Graphics.DrawMeshNow): the
// material's shader, as a persistent reference, and a copy of the channel
// assignment the pass gave (none when it gave none). Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

class Shader;

void RecordScriptSetPass(PPtr<Shader> shader, const ChannelAssigns* channels);
// The recorded shader while it exists, else null.
Shader* GetScriptSetPassShader();
// Null when the last activation gave no channels or nothing was recorded.
const ChannelAssigns* GetScriptSetPassChannels();
