#pragma once
// What a quality level is applied to besides the screen: the global texture
// settings and the LOD selection. The texture and rendering subsystems
// install their targets; until they do, the recording targets keep what was
// applied, with no LOD selection manager. Main thread only.

class QualityTargets
{
public:
    virtual ~QualityTargets() {}
    virtual void SetAnisotropicFiltering(int mode) = 0;
    // limit: each step halves texture resolution.
    virtual void SetMasterTextureLimit(int limit, bool reload) = 0;
    // False skips the two LOD operations below.
    virtual bool HasLODSelectionManager() const = 0;
    virtual void SetLODBias(float bias) = 0;
    virtual void SetMaximumLODLevel(int level) = 0;
};

class RecordingQualityTargets : public QualityTargets
{
public:
    void SetAnisotropicFiltering(int mode) override { anisotropicFiltering = mode; }
    void SetMasterTextureLimit(int limit, bool reload) override
    {
        masterTextureLimit = limit;
        textureReloadRequested = reload;
    }
    bool HasLODSelectionManager() const override { return hasLODSelectionManager; }
    void SetLODBias(float bias) override { lodBias = bias; }
    void SetMaximumLODLevel(int level) override { maximumLODLevel = level; }

    int anisotropicFiltering = -1;
    int masterTextureLimit = -1;
    bool textureReloadRequested = false;
    bool hasLODSelectionManager = false;
    float lodBias = -1.0f;
    int maximumLODLevel = -1;
};

// Never null: the process-wide recording targets until others are installed.
QualityTargets& GetQualityTargets();
// Null restores the recording targets.
void SetQualityTargets(QualityTargets* targets);
