/*
 * Sums draw, batch and upload costs in plain fields and estimates the screen's memory. The Add
 * methods only accumulate, so totals grow until a reset; the two resets cover separate fields. The
 * constructor runs both, then sets the fields neither touches.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <ctime>

GfxDeviceStats::GfxDeviceStats()
{
    ResetCounters();
    ResetClearCounters();
    extraCounter0 = 0;
    extraCounter1 = 0;
    renderTextureBytes = 0;
    frameStartTime = 0.0;
    frameTime = 0.0f;
    copiedWord = 0;
    inFrame = false;
    SetScreen(64, 64, 0);
}

void GfxDeviceStats::ResetCounters()
{
    renderTargetSwitches = 0;
    vertexBufferUploads = 0;
    vertexBufferUploadBytes = 0;
    indexBufferUploads = 0;
    indexBufferUploadBytes = 0;
    drawCalls = 0;
    triangles = 0;
    drawnPrimitives = 0;
    vertices = 0;
    batches = 0;
    batchedDrawCalls = 0;
    batchedTriangles = 0;
    batchedVertices = 0;
    drawTicks = 0;
    batchTicks = 0;
    extraCounter0 = 0;
    extraCounter1 = 0;
}

void GfxDeviceStats::ResetClearCounters()
{
    clearCounter = 0;
    presentCounter = 0;
    clearCounter2 = 0;
    clearTicks = 0;
}

void GfxDeviceStats::SetScreen(int width, int height, int antiAliasing)
{
    screenWidth = width;
    screenHeight = height;
    screenAntiAliasing = antiAliasing;
    screenBytes = ComputeScreenBytes(width, height, antiAliasing);
}

void GfxDeviceStats::AddDrawCall(int tris, int verts, uint64_t ticks, int primitives)
{
    ++drawCalls;
    triangles += tris;
    vertices += verts;
    drawTicks += ticks;
    // With 12 declared triangles, primitives 0 adds 12 here and primitives 10 adds 10; triangles
    // grows by 12 either way.
    drawnPrimitives += primitives > 0 ? primitives : tris;
}

void GfxDeviceStats::AddBatch(int tris, int verts, int calls, uint64_t ticks)
{
    ++batches;
    batchedTriangles += tris;
    batchedVertices += verts;
    batchedDrawCalls += calls;
    batchTicks += ticks;
}

void GfxDeviceStats::AddUploadVB(int bytes)
{
    ++vertexBufferUploads;
    vertexBufferUploadBytes += bytes;
}

void GfxDeviceStats::AddUploadIB(int bytes)
{
    ++indexBufferUploads;
    indexBufferUploadBytes += bytes;
}

void GfxDeviceStats::CopyDrawStatsFrom(const GfxDeviceStats& other)
{
    // The whole-struct assignment overwrites everything, so what belongs to this object is saved
    // first and restored after. A new field gets copied unless it is added to both steps.
    int width = screenWidth, height = screenHeight, antiAliasing = screenAntiAliasing, bytes = screenBytes;
    int rtBytes = renderTextureBytes;
    double startTime = frameStartTime;
    bool wasInFrame = inFrame;
    *this = other;
    screenWidth = width;
    screenHeight = height;
    screenAntiAliasing = antiAliasing;
    screenBytes = bytes;
    renderTextureBytes = rtBytes;
    frameStartTime = startTime;
    inFrame = wasInFrame;
}

int ComputeScreenBytes(int width, int height, int antiAliasing)
{
    int samples = antiAliasing > 1 ? antiAliasing : 1;
    // Four bytes per pixel count once, eight per sample: 64 x 64 gives 4096 * 12 = 49152 without
    // antialiasing, 4096 * 36 = 147456 with 4 samples.
    return width * height * (4 + (4 + 4) * samples);
}

uint64_t GetGfxTicks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying, so the product is computed in 64 bits.
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}
