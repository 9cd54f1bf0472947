#pragma once
// The OpenGL ES 1.1 dynamic buffer (DynamicVBOCommonGLES.h): quad chunks
// draw with the client pattern's pointer.

#include "Runtime/GfxDevice/DynamicVBOCommonGLES.h"

class DynamicGLESVBO : public DynamicVBOCommonGLES
{
public:
    DynamicGLESVBO();

private:
    const void* BindChunk(const ChannelAssigns& channels) override;
};
