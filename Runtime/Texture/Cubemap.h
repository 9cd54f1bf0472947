#pragma once
// Cubemap (class 89): a Texture2D whose six images are the faces of a cube,
// square and a power of two, in the device's face order (+X, -X, +Y, -Y, +Z,
// -Z). It uploads only to a device with cube textures, always clamped. The
// face operations are the pixel operations of its script class. Main thread,
// except construction and reading on the loading thread.

#include "Runtime/Texture/Texture2D.h"

class Cubemap : public Texture2D
{
public:
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D)

    enum
    {
        kFaceCount = 6
    };

    Cubemap(MemLabelId label, ObjectCreationMode mode);

    TextureDimension Dimension() const override { return kTexDimCUBE; }
    // Six faces of width x height whatever imageCount says. False, logged
    // with the cube map, for a side that is not a power of two ("Texture has
    // non-power of two size") or faces that are not square ("Cubemap faces
    // must be square"); then the Texture2D rules.
    bool InitStorage(int width, int height, TextureFormat format, int flags, int imageCount) override;
    // Nothing without cube textures on the device. Stored faces that are not
    // six squares of the device size are logged ("GetGLWidth() !=
    // GetGLHeight() || m_ImageCount != 6") and sent padded with black.
    void UploadToDevice(bool forceNew) override;

    // Level mip of a face: max(width >> mip, 1) squared colours, row by row
    // from the bottom. The colours are left untouched when the level cannot
    // be read.
    bool GetFacePixels(int face, int mip, ColorRGBAf* colors) const;
    bool SetFacePixels(const ColorRGBAf* colors, int arraySize, int face, int mip);
    // With updateMipmaps the smaller levels are rebuilt first; then uploads.
    void Apply(bool updateMipmaps);

    // A cube map made for a script: null (the object destroyed) when the
    // storage is refused; uploaded otherwise.
    static Cubemap* CreateForScripting(int size, TextureFormat format, bool mipmap);

protected:
    ~Cubemap() override;

private:
    // The message of Texture2D's image checks for a face that does not exist.
    bool CheckFace(int face, const char* operation) const;
};
