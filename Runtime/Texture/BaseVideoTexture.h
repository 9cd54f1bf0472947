#pragma once
// BaseVideoTexture: the base of textures whose pixels a video source
// produces frame by frame (the host's camera texture). It owns a CPU buffer
// of 32-bit pixels with one spare row and column past the picture, which
// take copies of its last row and column so that bilinear filtering at the
// edges does not blend in stale texels, and a device texture padded to
// powers of two, shown through its UV scale. Every live video texture is in
// one list, in creation order; the player loop updates the playing ones once
// a frame. No class ID of its own. Main thread.

#include "Runtime/Texture/Texture.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstdint>

class BaseVideoTexture : public Texture
{
public:
    typedef Texture Super;

    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);

    TextureDimension Dimension() const override { return kTexDim2D; }
    // The picture (video width x height) blitted into destination; false
    // without a buffer.
    bool CopyIntoImage(const ImageView& destination, int imageIndex) const override;
    int PixelWidth() const override { return m_VideoWidth; }
    int PixelHeight() const override { return m_VideoHeight; }
    bool HasMipChain() const override { return false; }
    // The next frame replaces the device copy anyway.
    void ReuploadToDevice() override {}
    // The device texture: padded width x padded height x 4 bytes.
    int GetObjectMemorySize() const override;

    // Video texture operations, in slot order.
    // Fetches the next frame into the buffer and calls UploadFrame.
    virtual void UpdateVideo() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    // Pixel format of the buffer.
    virtual TextureFormat BufferFormat() const { return kTexFormatARGB32; }

    // New buffer and device texture for a video size, both opaque black in
    // the buffer's format. Logs "integer overflow in
    // multiplication" and changes nothing for sizes whose buffer would not
    // fit in 2^30 bytes. [Limit: width, height > 0] [Units: pixels]
    void InitVideoMemory(int width, int height);
    // After the subclass wrote a frame into the buffer: the spare row and
    // column take copies of the picture's edges, then the buffer goes to the
    // device. Nothing without a buffer.
    void UploadFrame();
    // Frees the buffer and the device texture; the next InitVideoMemory makes
    // both anew. Nothing without a buffer.
    void ReleaseVideoMemory();

    // The picture's rows are GetBufferRowLength() pixels apart; null before
    // InitVideoMemory.
    uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    int GetBufferRowLength() const { return m_BufferRowLength; }
    int GetBufferRows() const { return m_BufferRows; }
    bool IsUpdatedThisFrame() const { return m_UpdatedThisFrame; }

    // Player loop, once a frame: every texture's updated flag is cleared,
    // then the playing ones run UpdateVideo.
    static void UpdateAll();
    // Level loading pauses every video texture; quitting stops them.
    static void PauseAll();
    static void StopAll();

protected:
    ~BaseVideoTexture() override;

private:
    void FreeBuffer();

    int m_VideoWidth;
    int m_VideoHeight;
    int m_PaddedWidth;
    int m_PaddedHeight;
    int m_BufferRowLength;
    int m_BufferRows;
    // m_ImageBuffer points one row into this block: the row before the
    // picture is slack for edge reads.
    uint8_t* m_BufferBlock;
    uint32_t* m_ImageBuffer;
    bool m_IsPlaying;
    bool m_UpdatedThisFrame;
};
