#pragma once
// The native side of a managed MaterialPropertyBlock, which holds its
// address: the block, a recursive mutex and a reference count. Renderers and
// queued draws take copies of the block, never references, so the
// finaliser thread may free it while they draw.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Core/Threads/Mutex.h"

struct ScriptPropertyBlock
{
    MaterialPropertyBlock block;
    Mutex mutex;
    int count = 0; // changed only under mutex

    void AddFloat(int nameID, float value) { block.AddFloat(FastPropertyName(nameID), value); }
    void AddVector(int nameID, const Vector4f& value) { block.AddVector(FastPropertyName(nameID), value); }
    void AddColor(int nameID, const ColorRGBAf& value) { block.AddProperty(FastPropertyName(nameID), &value.r, 1, 4, 1); }
    void AddMatrix(int nameID, const Matrix4x4f& value) { block.AddMatrix(FastPropertyName(nameID), value); }
    void Clear() { block.Clear(); }
};

// A new holder (count 1) whose address the managed block keeps.
void InitScriptPropertyBlock(MonoObject* managed);
// Releases the managed block's holder; the last release deletes it and
// clears the managed block's address, so a later call does nothing. Any
// thread (the finaliser's among them).
void DestroyScriptPropertyBlock(MonoObject* managed);
// The holder of a managed block; null for a null block or a released one.
ScriptPropertyBlock* ScriptPropertyBlockOf(MonoObject* managed);
// Holders made and not yet deleted, for tests of their life.
int CountLiveScriptPropertyBlocks();
