/*
 * Two plain records that a material embeds and serializes: the sheet maps property IDs to values,
 * and its texture map holds one OrrexTexEnv per slot. Each record lists its own stored fields in
 * Transfer, so loading and saving go through the same code and keep the same order.
 */
#pragma once
// The values a material stores, as authored: texture slots, floats and
// colours by property ID, each map in ascending ID order. Colours are never
// colour-space converted here.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/PropertyNames/FastPropertyName.h"

struct OrrexTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale = Vector2f(1.0f, 1.0f);
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    // Kept in memory only.
    Vector2f m_Pivot = Vector2f(0.0f, 0.0f);
    // Like the pivot, this is left out of Transfer, so a slot newly built while loading has
    // rotation 0.
    float m_Rotation = 0.0f;

    static const char* GetTypeString() { return "OrrexTexEnv"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

struct OrrexPropertySheet
{
    typedef map_labeled<FastPropertyName, OrrexTexEnv, kMemRenderer> TexEnvs;
    typedef map_labeled<FastPropertyName, float, kMemRenderer> Floats;
    typedef map_labeled<FastPropertyName, ColorRGBAf, kMemRenderer> Colors;

    TexEnvs m_TexEnvs;
    Floats m_Floats;
    Colors m_Colors;

    void Clear()
    {
        m_TexEnvs.clear();
        m_Floats.clear();
        m_Colors.clear();
    }

    static const char* GetTypeString() { return "OrrexPropertySheet"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version, names and order of the three maps describe the stored form; changing them
        // changes what saved files hold.
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};
