#pragma once
// Material (class 21): a shader and the values it gives to the shader's
// properties. The values live twice: as saved properties (serialized, as
// authored) and as a runtime property sheet built lazily from the shader's
// declared defaults overlaid with the saved values, colours converted to
// the active colour space. Single-value setters update both; shader changes
// and resets rebuild the sheet. Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ShaderAssets/MaterialSavedProperties.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <string>

class ChannelAssigns;
class ThreadSharedObject;
namespace ShaderLang
{
class PropertySheet;
}

namespace Orrex
{
class Material : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    enum
    {
        kCustomQueueBit = (int)0x80000000, // the queue was set by script
        kQueueMask = 0x7FFFFFFF,
    };

    Material(MemLabelId label, ObjectCreationMode mode);

    // Drops the sheet so the first use rebuilds it.
    void PostLoad(int mode) override;
    // Empties the saved properties, refills them from the shader and
    // rebuilds the sheet.
    void Reset() override;
    int GetObjectMemorySize() const override;

    // --- Creation (run-time ID, reset, PostLoad(4)) --------------------------
    // Named after the shader, with its declared defaults.
    static Material* CreateMaterial(Shader& shader, int hideFlags);
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    // A new shader parsed from the text, and a material for it.
    static Material* CreateFromShaderText(const std::string& text, int hideFlags);
    // One material without a shader (hide flags 13) for the render loops.
    static Material* GetSharedPlainMaterial();
    // The material a renderer draws with as its own: the material itself
    // when it already belongs to the renderer, else a new instance named
    // "<name> (Instance)". Null stands for "Default-Diffuse.mat"; null comes
    // back when the built-in resources lack it. renderer is an instance ID
    // (0 for none).
    static Material* GetInstantiatedMaterial(Material* material, int renderer, bool quiet);

    // --- Shader and passes ---------------------------------------------------
    // m_Shader, or the default shader.
    Shader* GetShader() const;
    bool HasShader() const { return m_Shader.GetInstanceID() != 0; }
    void SetShader(Shader* shader);
    int GetPassCount() const;
    // The channels to draw with, or null.
    const ChannelAssigns* SetPass(int pass, int subShader = 0);
    const ChannelAssigns* SetPassWithShader(int pass, Shader* shader, int subShader);
    // The text of the tag's value; the default when the shader or tag lacks it.
    std::string GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const;
    // The dependency's shader name; empty when none.
    std::string GetDependency(const std::string& name) const;

    // --- Render queue --------------------------------------------------------
    int GetRenderQueue();
    // A queue fixed by script; it survives shader changes and LOD changes.
    void SetCustomRenderQueue(int queue) { m_RenderQueue = queue | kCustomQueueBit; }
    int GetRenderQueueWord() const { return m_RenderQueue; }
    // The shader's new queue, unless the queue was set by script.
    void FollowShaderQueue(int queue);

    // --- Properties ----------------------------------------------------------
    bool HasProperty(FastPropertyName name);
    float GetFloat(FastPropertyName name);
    ColorRGBAf GetColor(FastPropertyName name);
    Matrix4x4f GetMatrix(FastPropertyName name);
    // The texture of the saved slot; null without one.
    Texture* GetTexture(FastPropertyName name);
    Vector2f GetTextureScale(FastPropertyName name);
    Vector2f GetTextureOffset(FastPropertyName name);
    Vector2f GetTexturePivot(FastPropertyName name);

    // Each updates the saved entry when there is one (never adds one), marks
    // the material changed and sets the sheet.
    void SetFloat(FastPropertyName name, float value);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    // [Limit: component 0..3] 3 is alpha, never converted.
    void SetColorComponent(FastPropertyName name, int component, float value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& matrix);
    void SetTexture(FastPropertyName name, Texture* texture);
    void SetTextureScale(FastPropertyName name, const Vector2f& scale);
    void SetTextureOffset(FastPropertyName name, const Vector2f& offset);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureMatrixComponent(FastPropertyName name, int component, float value);
    void SetTextureRotation(FastPropertyName name, float degrees);

    void CopyPropertiesFromMaterial(Material& source);
    // This sheet becomes start + t (end - start) for every float and vector.
    void Lerp(Material& start, Material& end, float t);

    // The runtime sheet, built when missing.
    ShaderLang::PropertySheet& GetProperties();
    // Null until first use.
    ShaderLang::PropertySheet* GetPropertiesIfBuilt() const { return m_Properties; }
    void BuildProperties();
    OrrexPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const OrrexPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    bool IsChanged() const { return m_Changed; }
    // Marks the derived caches stale (a texture's UV scale or mip bias moved).
    void SetChanged() { m_Changed = true; }
    int GetOwnerRenderer() const { return m_OwnerRenderer; }

    // Objects the drawing code derives from this material; released before
    // the next pass after a change, on shader changes and re-parses, and at
    // destruction. Each takes the caller's reference.
    void AddDerivedCache(int list, ThreadSharedObject* object);
    void SetDerivedCache(ThreadSharedObject* object);
    void ClearDerivedCaches();
    bool HasDerivedCaches() const;

    // Drops the sheet (engine shutdown, post-load).
    void DropProperties();
    // Linear-space value of a colour property when the colour space is linear.
    ColorRGBAf ToSheetColor(FastPropertyName name, const ColorRGBAf& color) const;

protected:
    ~Material() override;

private:
    static Material* NewMaterial(int hideFlags);
    void FillSavedPropertiesFromShader(Shader& shader);
    void AddSavedPropertiesFrom(const OrrexPropertySheet& source);
    void JoinShaderList();
    void LeaveShaderList() { m_ShaderUser.RemoveFromList(); }

    PPtr<Shader> m_Shader;
    ShaderLang::PropertySheet* m_Properties;
    bool m_Changed;
    vector_labeled<vector_labeled<ThreadSharedObject*, kMemRenderer>, kMemRenderer> m_DerivedCacheLists;
    ThreadSharedObject* m_DerivedCache;
    int m_RenderQueue;
    int m_OwnerRenderer;
    OrrexPropertySheet m_SavedProperties;
    ListNode<Material> m_ShaderUser;
};

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
} // namespace Orrex

// The material colour curves: sRGB to linear and back, the inverse with the
// exact exponent 1/2.4.
float MaterialGammaToLinear(float value);
float MaterialLinearToGamma(float value);
