/*
 * Construction, destruction and cloning of a material whose extra fields are only carried along;
 * drawing is left to the base class.
 */
#include "Runtime/ShaderAssets/ProceduralMaterial.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/ShaderAssets/ProceduralTexture.h"
#include "Runtime/Texture/SubstanceArchive.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(ProceduralMaterial)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode)
    : Material(label, mode), m_Width(9), m_Height(9), m_Flags(0), m_AnimationUpdateRate(42)
{
}

ProceduralMaterial::~ProceduralMaterial()
{
}

ProceduralMaterial* ProceduralMaterial::Clone(const ProceduralMaterial& source)
{
    ProceduralMaterial* clone = static_cast<ProceduralMaterial*>(
        Object::CreateByClassID(ClassID::ProceduralMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset and PostLoad run before the fields are copied, so neither can overwrite the values
    // taken from the source.
    clone->Reset();
    clone->PostLoad(4);
    clone->m_SubstancePackage = source.m_SubstancePackage;
    clone->m_Width = source.m_Width;
    clone->m_Height = source.m_Height;
    clone->m_Textures = source.m_Textures;
    clone->m_Inputs = source.m_Inputs;
    // Clears bits 0x22 and sets bits 0x88, keeping the rest: 0x23 becomes 0x01, then 0x89.
    clone->m_Flags = (source.m_Flags & ~0x22u) | 0x88u;
    return clone;
}
