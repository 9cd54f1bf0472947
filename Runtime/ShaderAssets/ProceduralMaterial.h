#pragma once
// ProceduralMaterial (class 185): a material whose textures a generator
// would compute from a package and named inputs. This player has no
// generator: the material draws like any other with the textures its saved
// properties name, and its own fields only load, save and copy unchanged.

#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/SubstanceInput.h"

#include <vector>

class SubstanceArchive;
class ProceduralTexture;

class ProceduralMaterial : public Orrex::Material
{
public:
    DECLARE_OBJECT_CLASS(ProceduralMaterial, Orrex::Material)
    DECLARE_OBJECT_SERIALIZE()

    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);

    void PostLoadThreaded() override {}

    // A new material (run-time ID, reset, PostLoad(4)) with the source's
    // package, size, textures and inputs and flags (flags & ~0x22) | 0x88;
    // Material::GetInstantiatedMaterial completes its material part.
    static ProceduralMaterial* Clone(const ProceduralMaterial& source);

    PPtr<SubstanceArchive> GetSubstancePackage() const { return m_SubstancePackage; }
    const std::vector<PPtr<ProceduralTexture>>& GetTextures() const { return m_Textures; }
    const std::vector<SubstanceInput>& GetInputs() const { return m_Inputs; }
    unsigned int GetFlags() const { return m_Flags; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }

protected:
    ~ProceduralMaterial() override;

private:
    PPtr<SubstanceArchive> m_SubstancePackage;
    int m_Width;
    int m_Height;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<SubstanceInput> m_Inputs;
    unsigned int m_Flags;
    int m_AnimationUpdateRate;
};

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
}
