#pragma once
// Texture3D (class 117): a Texture2D whose images are the depth slices of a
// volume; width, height and depth are powers of two. Neither OpenGL ES
// device takes volumes, so on them the upload is refused by the device.
// Main thread, except construction and reading on the loading thread.

#include "Runtime/Texture/Texture2D.h"

class Texture3D : public Texture2D
{
public:
    DECLARE_OBJECT_CLASS(Texture3D, Texture2D)

    Texture3D(MemLabelId label, ObjectCreationMode mode);

    TextureDimension Dimension() const override { return kTexDim3D; }
    // depth slices of width x height. False ("Texture has non-power of two
    // size", logged with the texture) unless all three are powers of two;
    // then the Texture2D rules.
    bool InitStorage(int width, int height, TextureFormat format, int flags, int depth) override;
    void UploadToDevice(bool forceNew) override;

    int GetDepth() const { return GetImageCount(); }

protected:
    ~Texture3D() override;
};
