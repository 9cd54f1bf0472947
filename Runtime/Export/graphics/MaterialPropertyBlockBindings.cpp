// The life of a managed MaterialPropertyBlock's native block; its setters
// are rows of InternalCalls.tsv.
#include "Runtime/Export/graphics/ScriptPropertyBlock.h"

void OrrexEngine_MaterialPropertyBlock_InitBlock(MonoObject* self)
{
    InitScriptPropertyBlock(self);
}

// From the finaliser, or earlier by hand: the second call finds no block.
void OrrexEngine_MaterialPropertyBlock_DestroyBlock(MonoObject* self)
{
    DestroyScriptPropertyBlock(self);
}
