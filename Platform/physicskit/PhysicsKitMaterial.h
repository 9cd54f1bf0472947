#pragma once
// A scene's material: the surface values its shapes combine per contact
// point. Made by the scene, which gives it an index (0 is made with the
// scene); shapes refer to materials by index. The scene's solver picks the
// static or dynamic friction and the anisotropic pair per contact point
// (PhysicsKitSolver.h). Main thread.

#include "Platform/physicskit/PhysicsKitDescriptions.h"

#include <algorithm>

// The value two materials give by the larger of their modes. Inline: it runs
// twice for every contact point of every step.
inline float CombineMaterialValues(float a, int modeA, float b, int modeB)
{
    switch (std::max(modeA, modeB))
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return 0.5f * (a + b);
    }
}

class PhysicsKitMaterial
{
public:
    PhysicsKitMaterial(int index, const PhysicsKitMaterialDesc& desc) : m_Index(index), m_Desc(desc) { CombineWithSelf(); }

    int getMaterialIndex() const { return m_Index; }
    void loadFromDesc(const PhysicsKitMaterialDesc& desc)
    {
        m_Desc = desc;
        CombineWithSelf();
    }
    void saveToDesc(PhysicsKitMaterialDesc& desc) const { desc = m_Desc; }

    void setDynamicFriction(float value)
    {
        m_Desc.dynamicFriction = value;
        CombineWithSelf();
    }
    float getDynamicFriction() const { return m_Desc.dynamicFriction; }
    void setStaticFriction(float value) { m_Desc.staticFriction = value; }
    float getStaticFriction() const { return m_Desc.staticFriction; }
    void setRestitution(float value)
    {
        m_Desc.restitution = value;
        CombineWithSelf();
    }
    float getRestitution() const { return m_Desc.restitution; }
    void setDynamicFrictionV(float value) { m_Desc.dynamicFrictionV = value; }
    float getDynamicFrictionV() const { return m_Desc.dynamicFrictionV; }
    void setStaticFrictionV(float value) { m_Desc.staticFrictionV = value; }
    float getStaticFrictionV() const { return m_Desc.staticFrictionV; }
    void setDirOfAnisotropy(const PhysicsKitVec3& direction) { m_Desc.dirOfAnisotropy = direction; }
    PhysicsKitVec3 getDirOfAnisotropy() const { return m_Desc.dirOfAnisotropy; }
    void setFlags(uint32_t flags)
    {
        m_Desc.flags = flags;
        CombineWithSelf();
    }
    uint32_t getFlags() const { return m_Desc.flags; }
    void setFrictionCombineMode(int mode)
    {
        m_Desc.frictionCombineMode = mode;
        CombineWithSelf();
    }
    int getFrictionCombineMode() const { return m_Desc.frictionCombineMode; }
    void setRestitutionCombineMode(int mode)
    {
        m_Desc.restitutionCombineMode = mode;
        CombineWithSelf();
    }
    int getRestitutionCombineMode() const { return m_Desc.restitutionCombineMode; }

    // What a contact of two shapes of this material takes, kept for the
    // contact points.
    float getSelfCombinedFriction() const { return m_SelfFriction; }
    float getSelfCombinedRestitution() const { return m_SelfRestitution; }

private:
    void CombineWithSelf()
    {
        m_SelfFriction = (m_Desc.flags & kMaterialDisableFriction) != 0
                             ? 0.0f
                             : CombineMaterialValues(m_Desc.dynamicFriction, m_Desc.frictionCombineMode,
                                                     m_Desc.dynamicFriction, m_Desc.frictionCombineMode);
        m_SelfRestitution = CombineMaterialValues(m_Desc.restitution, m_Desc.restitutionCombineMode,
                                                  m_Desc.restitution, m_Desc.restitutionCombineMode);
    }

    int m_Index;
    PhysicsKitMaterialDesc m_Desc;
    float m_SelfFriction;
    float m_SelfRestitution;
};
