/*
 * Keeps the scene's lightmap list together with a parallel array of device texture IDs. Loading,
 * replacing and appending each end in RebuildTextureIDs, so list and cache have the same length
 * afterwards, and lookups read the cache alone. The level loading reaches the list through two
 * hooks that take plain Objects and check their class first.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

IMPLEMENT_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

namespace
{
TextureID TextureIDOf(const PPtr<Texture2D>& reference)
{
    const Texture2D* texture = reference.Dereference();
    return texture != nullptr ? texture->GetTextureID() : 0;
}

// Compares the exact class ID, so any other object yields null and the hooks then report zero
// lightmaps or do nothing.
LightmapSettings* AsLightmapSettings(Object& object)
{
    return object.GetClassID() == ClassID::LightmapSettings ? static_cast<LightmapSettings*>(&object) : nullptr;
}

int LightmapCountOf(Object& object)
{
    const LightmapSettings* settings = AsLightmapSettings(object);
    return settings != nullptr ? static_cast<int>(settings->GetLightmaps().size()) : 0;
}

// The list of current grows; added is only read.
void AppendLightmapsOf(Object& current, Object& added)
{
    LightmapSettings* target = AsLightmapSettings(current);
    const LightmapSettings* source = AsLightmapSettings(added);
    if (target != nullptr && source != nullptr)
        target->AppendLightmaps(source->GetLightmaps());
}
} // namespace

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_TextureIDCache(label), m_TextureIDCacheCount(0), m_LightmapsMode(1),
      m_BakedColorSpace(0), m_UseDualLightmapsInForward(false)
{
}

LightmapSettings::~LightmapSettings()
{
}

void LightmapSettings::PostLoad(int)
{
    // The cache isn't part of the serialized fields, so it has to be built from the loaded list
    // here.
    RebuildTextureIDs();
}

void LightmapSettings::RebuildTextureIDs()
{
    m_TextureIDCache.clear_and_free();
    // Each slot starts as three zeros, and the count is set last, from the same list size that
    // bounds the loop. A reference that resolves to no texture ends as 0 as well.
    m_TextureIDCache.resize_filled(m_Lightmaps.size(), LightmapTextureIDs{{0, 0, 0}});
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& entry = m_Lightmaps[i];
        m_TextureIDCache[i].ids[0] = TextureIDOf(entry.m_Lightmap);
        m_TextureIDCache[i].ids[1] = TextureIDOf(entry.m_IndirectLightmap);
        m_TextureIDCache[i].ids[2] = TextureIDOf(entry.m_ThirdLightmap);
    }
    m_TextureIDCacheCount = static_cast<int32_t>(m_Lightmaps.size());
}

LightmapTextureIDs LightmapSettings::GetLightmapTexturesForIndex(int index) const
{
    // An index outside the cache gives zeros, which SetupObjectLightmaps treats as not
    // lightmapped.
    if (index < 0 || index >= m_TextureIDCacheCount)
        return LightmapTextureIDs{{0, 0, 0}};
    return m_TextureIDCache[index];
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildTextureIDs();
}

// New entries start at the old list size, so an appended lightmap i is addressed as current + i.
void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int current = static_cast<int>(m_Lightmaps.size());
    const int added = static_cast<int>(lightmaps.size());
    int copied = added;
    if (current + added > kMaxLightmaps)
    {
        // With 250 entries and 10 added, only 4 are copied. A list already past the limit would
        // give a negative number, hence the clamp to 0.
        copied = std::max(kMaxLightmaps - current, 0);
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                 "Appending only %i lightmaps. Objects that use lightmaps past that limit won't get "
                                 "proper lightmaps.",
                                 added, kMaxLightmaps, copied));
    }
    // The list grows by the full number even past the limit: in that example to 260, with entries
    // 254 to 259 left empty.
    m_Lightmaps.resize(current + added);
    std::copy(lightmaps.begin(), lightmaps.begin() + copied, m_Lightmaps.begin() + current);
    RebuildTextureIDs();
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes.Dereference();
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = probes;
}

LightmapSettings* GetLightmapSettingsPtr()
{
    Object* manager = GetManagerPtrFromTable(kLightmapSettingsIndex);
    // A missing manager or one of another class both give null, so callers need a single test.
    return manager != nullptr ? AsLightmapSettings(*manager) : nullptr;
}

void InstallLightmapServices(EngineServices& services)
{
    services.getLightmapCount = &LightmapCountOf;
    services.appendLightmaps = &AppendLightmapsOf;
}
