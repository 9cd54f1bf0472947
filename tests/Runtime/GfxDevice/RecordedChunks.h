#pragma once
// What the recording device kept of the dynamic buffer: its calls in short
// form and the vertices of a released chunk as records of the drawer's
// vertex type.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include <cstring>
#include <string>
#include <vector>

// "Lock channels vertices indices topology", "Unlock vertices indices" and
// "Draw triangles", in order.
inline std::vector<std::string> RecordedChunkCalls(const RecordingGfxDevice& device)
{
    std::vector<std::string> calls;
    for (const RecordedGfxCall& call : device.GetCalls())
    {
        const char* shortName = call.name == "DynamicVBO::LockChunk"     ? "Lock"
                                : call.name == "DynamicVBO::UnlockChunk" ? "Unlock"
                                : call.name == "DynamicVBO::DrawChunk"   ? "Draw"
                                                                         : nullptr;
        if (shortName != nullptr)
            calls.push_back(std::string(shortName) + " " + call.arguments);
    }
    return calls;
}

// The vertices of released chunk i (the device keeps chunks when asked).
template<class Vertex>
std::vector<Vertex> RecordedChunkVertices(const RecordingGfxDevice& device, size_t i)
{
    const std::vector<uint8_t>& bytes = device.GetChunks().at(i).vertices;
    std::vector<Vertex> vertices(bytes.size() / sizeof(Vertex));
    if (!vertices.empty())
        std::memcpy(static_cast<void*>(vertices.data()), bytes.data(), vertices.size() * sizeof(Vertex));
    return vertices;
}
