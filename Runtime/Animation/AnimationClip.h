#pragma once
// AnimationClip (class 74): one animation's keyed transform curves (found
// by name path below the animated root), float property curves, timed
// events and playback defaults. It does no playback itself: it answers its
// time range and tells the states playing it (its users) when it changes.
// Stored as version 3; rotation curves are stored compressed when
// m_Compressed is set. Main thread only.

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/AnimationCurves/QuaternionCurve.h"
#include "Runtime/AnimationCurves/Vector3Curve.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <utility>
#include <vector>

class AnimationState;
class CompressedAnimationCurve;
struct FloatCurve;
class MonoScript;

class AnimationClip : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(AnimationClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef List<AnimationState> UserList;
    // Called with the changed clip and its users, or with no clip (and the
    // users) when the clip goes away.
    typedef void ClipChangedCallback(AnimationClip* clip, UserList& users);

    AnimationClip(MemLabelId label, ObjectCreationMode mode);

    // MarkChanged.
    void PostLoad(int mode) override;

    // First and last time of every curve key and event; (0, 1) when there
    // are none. Cached until the next MarkChanged.
    std::pair<float, float> GetTimeRange();
    // Forgets the cached range and tells the users.
    void MarkChanged();
    // Adds, replaces or (curve null) removes one curve; Transform rotation,
    // position and scale properties go to the vector lists one component at
    // a time. Failures are logged and leave the clip as it was, apart from an
    // entry made for an invalid component.
    void SetCurve(const std::string& relativePath, int classID, const PPtr<MonoScript>& script,
                  const std::string& propertyName, const AnimationCurve* curve);
    // Empties the four curve lists; events stay.
    void ClearCurves();
    // Inserted before the first event at the same time or later.
    void AddEvent(const AnimationEvent& event);
    // Sign continuity of every rotation curve; tells the users.
    void EnsureQuaternionContinuity();
    // Cuts every curve to frames [min, max] of the two, shifted to start at
    // 0; curves left empty are dropped. Informs nobody.
    void CropToFrameRange(int firstFrame, int lastFrame, bool addLoopFrame);

    // The one process-wide callback, installed at start-up.
    static void SetClipChangedCallback(ClipChangedCallback* callback);

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int wrapMode) { m_WrapMode = wrapMode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    const Events& GetEvents() const { return m_Events; }
    Events& GetEvents() { return m_Events; }
    UserList& GetUsers() { return m_Users; }

protected:
    ~AnimationClip() override;

private:
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const;
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);

    UserList m_Users;
    float m_SampleRate;
    bool m_Compressed;
    int32_t m_WrapMode;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
    float m_CachedRangeStart;
    float m_CachedRangeEnd;
    AABB m_Bounds;
};
