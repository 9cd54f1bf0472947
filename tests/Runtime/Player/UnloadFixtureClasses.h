#pragma once
// Stand-ins with the reference shapes of a texture, a material and a
// renderer, registered at class IDs the engine leaves free so that the data
// builder writes them into asset files: a texture holds nothing worth
// tracing, a material holds a texture, a renderer component holds a
// material. Registered before engine start-up, in the process that links
// this file.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class UnloadTestTexture : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr int kClassID = 10;
    int GetClassID() const override { return kClassID; }
    bool SkipsReferenceMarking() const override { return true; }

    UnloadTestTexture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

protected:
    ~UnloadTestTexture() override {}
};

class UnloadTestMaterial : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr int kClassID = 14;
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    UnloadTestMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    PPtr<Object> m_Texture;

protected:
    ~UnloadTestMaterial() override {}
};

class UnloadTestRenderer : public Orrex::Component
{
public:
    typedef Orrex::Component Super;
    static constexpr int kClassID = 16;
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    UnloadTestRenderer(MemLabelId label, ObjectCreationMode mode) : Orrex::Component(label, mode) {}

    PPtr<Object> m_Material;

protected:
    ~UnloadTestRenderer() override {}
};

template<class TransferFunction>
void UnloadTestMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture");
}

template<class TransferFunction>
void UnloadTestRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
}
