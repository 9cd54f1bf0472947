#pragma once
// Frame statistics of the graphics device: 32-bit counters and 64-bit tick
// sums, so that counting costs a few additions per draw. Ticks are
// GetGfxTicks units (nanoseconds here).

#include <cstdint>

struct GfxDeviceStats
{
    int32_t renderTargetSwitches;
    int32_t vertexBufferUploads;
    int32_t vertexBufferUploadBytes;
    int32_t indexBufferUploads;
    int32_t indexBufferUploadBytes;
    int32_t drawCalls;
    int32_t triangles;       // as declared by the callers
    int32_t drawnPrimitives; // as derived from the index counts
    int32_t vertices;
    int32_t batches;
    int32_t batchedDrawCalls;
    int32_t batchedTriangles;
    int32_t batchedVertices;
    uint64_t drawTicks;
    uint64_t batchTicks;
    int32_t extraCounter0;
    int32_t extraCounter1;
    // Cleared by a step of its own: the ticks spent in camera clears, and the
    // counter handed to the platform's present.
    int32_t clearCounter;
    int32_t presentCounter;
    int32_t clearCounter2;
    uint64_t clearTicks;
    // Screen description.
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t screenAntiAliasing;
    int32_t screenBytes;
    // Running sum over the created render textures.
    int32_t renderTextureBytes;
    double frameStartTime; // seconds since start-up
    float frameTime;       // seconds inside frame brackets
    int32_t copiedWord;
    bool inFrame;

    // Counters zero, screen 64 x 64 without antialiasing.
    GfxDeviceStats();

    // Zeroes the draw counters and tick sums (not the screen description,
    // the render texture bytes or the frame bracket).
    void ResetCounters();
    void ResetClearCounters();

    void SetScreen(int width, int height, int antiAliasing);

    // One draw: declared triangles, vertices, submission ticks and the
    // primitives derived from the index count (the declared triangles count
    // when it is 0 or less).
    void AddDrawCall(int triangles, int vertices, uint64_t ticks, int drawnPrimitives);
    // One batch of several meshes drawn as one.
    void AddBatch(int triangles, int vertices, int drawCalls, uint64_t ticks);
    void AddUploadVB(int bytes);
    void AddUploadIB(int bytes);

    // Every field except the screen description, the render texture bytes,
    // the frame start time and the in-frame flag.
    void CopyDrawStatsFrom(const GfxDeviceStats& other);
};

// Bytes of a screen: colour plus depth, times max(samples, 1), per pixel.
int ComputeScreenBytes(int width, int height, int antiAliasing);

// Monotonic ticks for the draw-time statistics.
uint64_t GetGfxTicks();
