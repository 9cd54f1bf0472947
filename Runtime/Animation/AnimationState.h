#pragma once
// The playback record of one clip inside one Animation component: time and
// wrapped time, speed, weight and fades, the automatic fade-out at the end
// of a non-looping clip, the event cursor and the mixing transforms. Plain
// class, created with new and deleted by its component. Main thread only.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>
#include <map>
#include <string>

class Transform;

// WrapMode values shared by clips, states and components.
enum
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

enum
{
    kBlendModeBlend = 0,
    kBlendModeAdditive = 1,
};

// Where a state's due events go; the Animation component calls the scripts.
class AnimationEventReceiver
{
public:
    // False when nothing could be called (an inactive game object).
    virtual bool FireAnimationEvent(AnimationEvent& event, AnimationState& state) = 0;

protected:
    ~AnimationEventReceiver() = default;
};

class AnimationState
{
public:
    // One entry per bound target: the clip's curve record driving it (the
    // record's type follows the target's kind), or null.
    typedef void* BoundCurve;
    // Transform instance ID to recursive flag.
    typedef std::map<int32_t, bool> MixingTransforms;

    enum FlagsA
    {
        kFading = 0x01,
        kEnabled = 0x02,
        kStopWhenFaded = 0x04,
        kQueuedClone = 0x08,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kMarkedForRemoval = 0x40,
        kHasEvents = 0x80,
    };
    enum CursorState
    {
        kCursorValid = 0,
        kCursorSearch = 2,
        kCursorNoneAhead = 4,
        kCursorParked = 6,
    };
    enum DirtyBits
    {
        kRebind = 1,
        kResort = 2,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // now is the engine time the state counts its updates from.
    void Init(const std::string& name, AnimationClip* clip, double now, int wrapMode, bool isClone);
    // Drops the clip, mixing transforms, name and curve table, and releases
    // the managed wrapper: it points at nothing from then on.
    void Destroy();

    // Enabling a disabled state restarts its update clock at the
    // TimeManager's current time.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return (m_FlagsA & kEnabled) != 0; }
    // Disables and rewinds; the weight stays. A queued clone that was
    // playing is marked for removal.
    void Stop();

    void SetTime(float time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetNormalizedTime(float time) { SetTime(time * m_RangeEnd); }
    float GetNormalizedTime() const { return static_cast<float>(m_Time / m_RangeEnd); }
    void SetWrapMode(int wrapMode);
    int GetWrapMode() const { return m_WrapMode; }
    // A parked event cursor moves on one event in the new direction.
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    // Layer syncing overrides it until the next SetSpeed.
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    // Does not recompute the stop time.
    void SetNormalizedSpeed(float speed) { m_Speed = m_EffectiveSpeed = speed * m_RangeEnd; }
    float GetNormalizedSpeed() const { return m_Speed / m_RangeEnd; }
    float GetLength() const { return m_RangeEnd; }
    float GetStopTime() const { return m_StopTime; }

    void SetWeight(float weight) { m_Weight = weight; }
    float GetWeight() const { return m_Weight; }
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_DirtyBits |= kResort;
    }
    int GetLayer() const { return m_Layer; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    // The length of the fade-out that ends a non-looping state at its stop time.
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    float GetFadeOutLength() const { return m_FadeOutLength; }

    // Moves the weight towards target over length seconds.
    void Fade(float target, float length, bool stopWhenDone);
    void SetWeightNow(float weight, bool stopWhenDone);
    // One fade step; true when the state stopped because the fade completed.
    bool FadeStep(float deltaTime, bool force);
    // The automatic fade-out, then the running fade; true when stopped.
    bool UpdateFades(float deltaTime);
    // Advances time to now and fires the events passed; true when the state
    // stopped because a stopping fade completed. receiver may be null.
    bool Update(double now, AnimationEventReceiver* receiver);

    void AddMixingTransform(Transform* transform, bool recursive);
    void RemoveMixingTransform(Transform* transform);
    bool ShouldMixTransform(Transform* transform) const;
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }

    void ShareCurvesOf(const AnimationState& other);
    void FreeCurveTable();
    void AllocateCurveTable(int count);
    BoundCurve* GetCurveTable() const { return m_Curves; }

    // Sampling the pose a stopped state ended on: its stop time with a
    // weight just above the blend threshold.
    void BeginLastFrameSample();
    void EndLastFrameSample();

    AnimationClip* GetClip() const { return m_Clip; }
    bool IsClone() const { return (m_FlagsB & kCloneBit) != 0; }
    uint8_t GetFlags() const { return m_FlagsA; }
    void SetFlag(uint8_t flag, bool on) { m_FlagsA = on ? (m_FlagsA | flag) : (m_FlagsA & ~flag); }
    bool IsFading() const { return (m_FlagsA & kFading) != 0; }
    bool IsMarkedForRemoval() const { return (m_FlagsA & kMarkedForRemoval) != 0; }
    int GetCursorState() const { return m_FlagsB & kCursorMask; }
    int GetEventCursor() const { return m_EventCursor; }
    int GetDirtyBits() const { return m_DirtyBits; }
    void SetDirtyBits(int bits) { m_DirtyBits |= bits; }
    void ClearDirtyBits() { m_DirtyBits = 0; }
    float GetRangeStart() const { return m_RangeStart; }
    float GetRangeEnd() const { return m_RangeEnd; }

    // The wrapped time of x under this state's wrap mode and clip range.
    float WrapTime(double x) const { return WrapTime(x, m_RangeStart, m_RangeEnd, m_WrapMode); }
    static float WrapTime(double x, float rangeStart, float rangeEnd, int wrapMode);

    // The process-wide clip-changed handler: re-reads the range and event
    // flag of each user, or drops the clip when it goes away.
    static void OnClipChanged(AnimationClip* clip, AnimationClip::UserList& users);

private:
    enum
    {
        kCloneBit = 0x01,
        kCursorMask = 0x06,
    };

    void SetCursorState(int state) { m_FlagsB = static_cast<uint8_t>((m_FlagsB & ~kCursorMask) | state); }
    void RecomputeStopTime();
    void ReadClipRange();
    // Fires the due events between the wrapped time and toTime; false when a
    // handler moved the time or reversed the playback.
    bool FireEvents(float toTime, bool forward, float origin, double base, bool mirrored,
                    AnimationEventReceiver* receiver);
    void FireEventsForStep(double previousTime, float delta, float candidate, bool forward,
                           AnimationEventReceiver* receiver);
    int EventCount() const;
    bool CursorInside() const { return m_EventCursor >= 0 && m_EventCursor < EventCount(); }
    void ResetCursor(int index)
    {
        m_EventCursor = index;
        SetCursorState(kCursorValid);
    }

    // The strong handle of the managed wrapper (GetOrCreateRecordWrapper
    // reads it), 0 for none; it must stay the first member.
    ScriptingGCHandle m_WrapperHandle;
    BoundCurve* m_Curves;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastUpdateTime;
    int32_t m_Layer;
    float m_Speed;
    float m_EffectiveSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_FadeTarget;
    uint8_t m_FlagsA;
    uint8_t m_FlagsB;
    int32_t m_EventCursor;
    int32_t m_DirtyBits;
    int32_t m_WrapMode;
    int32_t m_BlendMode;
    float m_FadeRate;
    float m_SavedWrappedTime;
    float m_SavedWeight;
    float m_RangeStart;
    float m_RangeEnd;
    AnimationClip* m_Clip;
    ListNode<AnimationState> m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;
    MixingTransforms m_MixingTransforms;
};
