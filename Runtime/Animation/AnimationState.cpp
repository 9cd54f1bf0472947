/*
 * Holds the playback of one clip: its time, weight, fades, event cursor and bound curves. Update
 * advances the unwrapped time, folds it into the clip's range by wrap mode, fires the events
 * passed on the way and then steps the fades, which may stop the state. Event handlers can change
 * time, speed or clip in the middle of a step; the cursor state tells the firing code that this
 * happened. The clip keeps a list of its states, through which OnClipChanged refreshes or detaches
 * them.
 */
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cmath>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

int Sign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// Half-cycle index of a ping-pong time, floored towards minus infinity.
int HalfCycle(double time, float start, float length)
{
    if (length <= 0.0f)
        return 0;
    // Floor, unlike a cast, keeps times before the start apart: with start 0 and length 2, time 5
    // gives 2 and time -1 gives -1. Odd results mark the halves in which ping-pong runs back.
    return static_cast<int>(std::floor(static_cast<float>(time - start) / length));
}
} // namespace

AnimationState::AnimationState()
    : m_WrapperHandle(0), m_Curves(nullptr), m_Weight(0.0f), m_WrappedTime(0.0f), m_Time(0.0), m_LastUpdateTime(0.0), m_Layer(0),
      m_Speed(1.0f), m_EffectiveSpeed(1.0f), m_StopTime(0.0f), m_FadeOutLength(0.0f), m_FadeTarget(0.0f),
      m_FlagsA(0), m_FlagsB(kCursorSearch), m_EventCursor(-1), m_DirtyBits(kRebind | kResort),
      m_WrapMode(kWrapDefault), m_BlendMode(kBlendModeBlend), m_FadeRate(0.0f), m_SavedWrappedTime(0.0f),
      m_SavedWeight(0.0f), m_RangeStart(0.0f), m_RangeEnd(0.0f), m_Clip(nullptr), m_ClipNode(this)
{
}

AnimationState::~AnimationState()
{
    Destroy();
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double now, int wrapMode, bool isClone)
{
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_Time = 0.0;
    m_LastUpdateTime = now;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    m_FadeOutLength = 0.0f;
    // The two kept flags outlive a restart: without kOwnsCurves the table still held in m_Curves
    // would never be freed. Everything else, fades included, is dropped.
    m_FlagsA &= kOwnsCurves | kHasEvents;
    m_FlagsB = static_cast<uint8_t>((isClone ? kCloneBit : 0) | kCursorSearch);
    m_EventCursor = -1;
    m_DirtyBits = kRebind | kResort;
    m_BlendMode = kBlendModeBlend;
    m_Clip = clip;
    m_RangeStart = 0.0f;
    m_RangeEnd = 0.0f;
    if (clip != nullptr)
    {
        // Joining the clip's user list is what lets OnClipChanged reach this state later.
        clip->GetUsers().push_back(m_ClipNode);
        m_Name = name;
        ReadClipRange();
    }
    // Comes after the range is read, because wrapping and the stop time are both computed from it.
    SetWrapMode(wrapMode);
    SetTime(0.0f);
}

// Needs a clip; callers check for null first.
void AnimationState::ReadClipRange()
{
    const std::pair<float, float> range = m_Clip->GetTimeRange();
    m_RangeStart = range.first;
    m_RangeEnd = range.second;
    SetFlag(kHasEvents, !m_Clip->GetEvents().empty());
}

void AnimationState::Destroy()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    m_Name.clear();
    FreeCurveTable();
    // The node must leave the clip's user list, or the clip would later walk into a dead state.
    m_ClipNode.RemoveFromList();
    FreeRecordWrapper(m_WrapperHandle);
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock only on the change from disabled to enabled. Otherwise a state disabled
    // at second 10 and enabled at 15 would jump ahead by five seconds in its next update.
    if (enabled && !GetEnabled())
        m_LastUpdateTime = GetTimeManager().GetCurTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared, as only a queued clone that was running gets marked for
    // removal.
    if ((m_FlagsA & (kQueuedClone | kEnabled)) == (kQueuedClone | kEnabled))
        m_FlagsA |= kMarkedForRemoval;
    m_FlagsA &= ~kEnabled;
    SetTime(0.0f);
    m_FlagsA &= ~(kFading | kStopWhenFaded);
}

// Keeps the unwrapped time beside the wrapped one. Putting the cursor into search makes the next
// firing find its place anew, and it also tells a FireEvents loop in progress that a handler moved
// the time.
void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time);
    SetCursorState(kCursorSearch);
}

void AnimationState::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    // Wraps again from the unwrapped time, since the wrapped one has already lost how many cycles
    // have passed.
    m_WrappedTime = WrapTime(m_Time);
    RecomputeStopTime();
}

// Only the default and once modes end by themselves, at the range's end or, played backwards, at
// its start. The others get an infinite stop time that playback cannot reach.
void AnimationState::RecomputeStopTime()
{
    const bool forward = m_Speed >= 0.0f;
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = forward ? m_RangeEnd : m_RangeStart;
    else
        m_StopTime = forward ? kInfinity : -kInfinity;
}

float AnimationState::WrapTime(double x, float rangeStart, float rangeEnd, int wrapMode)
{
    const float time = static_cast<float>(x);
    const float length = rangeEnd - rangeStart;
    // A range of one instant wraps every mode to its start.
    if (length <= 0.0f)
        return rangeStart;
    if (time < rangeEnd && time >= rangeStart)
        return time;
    switch (wrapMode)
    {
    case kWrapLoop:
        return rangeStart + Repeat(time - rangeStart, length);
    case kWrapOnce:
    case kWrapClampForever:
        return time >= rangeEnd ? rangeEnd : rangeStart;
    case kWrapPingPong:
        return rangeStart + PingPong(time - rangeStart, length);
    default:
        return time;
    }
}

void AnimationState::SetSpeed(float speed)
{
    const int sign = Sign(speed);
    // A parked cursor still points at the event whose handler stopped playback. Resuming moves one
    // event on in the new direction, so that event does not fire twice. In an odd ping-pong half,
    // clip time runs against the speed and the step is turned round.
    if (GetCursorState() == kCursorParked && sign != 0)
    {
        int direction = sign;
        if (m_WrapMode == kWrapPingPong && (HalfCycle(m_Time, m_RangeStart, m_RangeEnd - m_RangeStart) & 1) != 0)
            direction = -direction;
        ResetCursor(m_EventCursor + direction);
    }
    else if (sign != Sign(m_Speed))
    {
        // The cursor points at the next event of the old direction, which is useless after a
        // change of sign. Zero counts as a sign of its own. The comparison needs the old m_Speed,
        // so it comes before the assignment.
        SetCursorState(kCursorSearch);
    }
    m_Speed = m_EffectiveSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::Fade(float target, float length, bool stopWhenDone)
{
    // The rate is weight per second: from 0.2 to 1 in 0.4 seconds gives 2. Lengths up to a
    // millisecond are not divided by and get a huge rate instead, which finishes in practically
    // one step.
    float rate = static_cast<double>(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A running fade to the same target keeps its rate if that is faster, so repeated requests
    // cannot slow it down. With rate 2 under way, a new request that works out at 0.5 changes
    // nothing but the flags.
    const bool keepRunning = IsFading() && std::fabs(m_FadeTarget - target) < 1e-4f &&
                             std::fabs(m_FadeRate) > std::fabs(rate);
    if (!keepRunning)
        m_FadeRate = rate;
    m_FadeTarget = target;
    m_FlagsA |= kFading;
    SetFlag(kStopWhenFaded, stopWhenDone);
    m_FlagsA &= ~kAutoFadeOutStarted;
    // A weight already at its target gives a rate near zero, and such a fade would never pass the
    // target. The large rate makes the next step with time in it overshoot and complete.
    if (std::fabs(m_FadeRate) < 1e-4f)
        m_FadeRate = 100000.0f;
}

void AnimationState::SetWeightNow(float weight, bool stopWhenDone)
{
    m_Weight = weight;
    SetFlag(kStopWhenFaded, stopWhenDone);
    m_FlagsA &= ~(kFading | kAutoFadeOutStarted);
}

// True only when the completed fade stopped the state. Passing the target is a strict comparison,
// so a weight that lands exactly on it completes in a later step unless force is set.
bool AnimationState::FadeStep(float deltaTime, bool force)
{
    m_Weight += deltaTime * m_FadeRate;
    const bool complete = force || (m_FadeRate > 0.0f && m_Weight > m_FadeTarget) ||
                          (m_FadeRate <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    m_FlagsA &= ~(kFading | kAutoFadeOutStarted);
    if ((m_FlagsA & kStopWhenFaded) == 0)
        return false;
    // Stop rewinds the time, so the last position is saved before it. BeginLastFrameSample brings
    // it back.
    m_SavedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFades(float deltaTime)
{
    bool stopped = false;
    if ((m_FlagsA & kAutoFadeOutStarted) == 0 && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // Measures how far playback is past the point where the fade-out starts. With stop time 2,
        // fade length 0.5 and time 1.6 the overshoot is 0.1; from weight 1 the rate is -2, so the
        // weight becomes 0.8. Backwards playback mirrors the calculation.
        const double overshootDouble = m_Speed >= 0.0f ? m_Time - (m_StopTime - m_FadeOutLength)
                                                       : (m_StopTime + m_FadeOutLength) - m_Time;
        const float overshoot = static_cast<float>(overshootDouble);
        if (overshoot > 0.0f)
        {
            Fade(0.0f, m_FadeOutLength, true);
            // Set after Fade, which clears this flag. It keeps the following updates from starting
            // the fade-out again.
            m_FlagsA |= kAutoFadeOutStarted;
            // The overshoot is this frame's share of the fade-out: the frame's
            // delta is not stepped on top of it.
            return FadeStep(overshoot, m_FadeOutLength == 0.0f);
        }
    }
    if (IsFading())
        stopped = FadeStep(deltaTime, false);
    return stopped;
}

bool AnimationState::Update(double now, AnimationEventReceiver* receiver)
{
    const float deltaTime = static_cast<float>(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float delta = deltaTime * m_EffectiveSpeed;
    // At speed zero neither time nor events move, but the fades below still run on real elapsed
    // time.
    if (delta != 0.0f)
    {
        const double previousTime = m_Time;
        m_Time += delta;
        const float before = m_WrappedTime;
        const float start = m_RangeStart;
        const float end = m_RangeEnd;
        const float length = end - start;
        const bool forward = m_EffectiveSpeed >= 0.0f;
        float candidate = m_WrappedTime + delta;
        bool known = true;
        if (length <= 0.0f)
        {
            // One instant: every mode stays at its start and its events fire
            // once per entry into the range (the cursor runs past them).
            candidate = start;
        }
        else
        {
            switch (m_WrapMode)
            {
            case kWrapLoop:
                if (candidate >= end || candidate < start)
                {
                    const double offset = m_Time - start;
                    // Computed from the unwrapped time, so any number of cycles folds back in one
                    // go: on a range of 1 to 3, time 6.5 has offset 5.5, loses two cycles of 2 and
                    // gives 2.5.
                    candidate = static_cast<float>(start + (offset - std::floor(offset / length) * length));
                }
                break;
            case kWrapOnce:
            case kWrapClampForever:
                candidate = m_Time < start ? start : (m_Time > end ? end : static_cast<float>(m_Time));
                break;
            case kWrapDefault:
                // The default mode runs on past the range; UpdateFades ends it by way of the stop
                // time.
                break;
            case kWrapPingPong:
                candidate = start + PingPong(static_cast<float>(m_Time - start), length);
                break;
            default:
                ErrorString("Unknown wrapMode");
                known = false;
                break;
            }
        }
        // Events fire before m_WrappedTime moves, because a searching cursor starts from the old
        // position.
        if (known && (m_FlagsA & kHasEvents) != 0)
            FireEventsForStep(previousTime, delta, candidate, forward, receiver);
        // If a handler set the time, or firing pinned it to an event, that position wins over the
        // candidate.
        if (m_WrappedTime == before)
            m_WrappedTime = candidate;
    }
    return UpdateFades(deltaTime);
}

// Cuts a step that crosses the range's edge into two calls of FireEvents, one up to the edge and
// one beyond it. A false result from the first means playback was redirected or the clip is gone,
// so the second is dropped. Origin and base let FireEvents turn an event's clip time back into
// unwrapped time.
void AnimationState::FireEventsForStep(double previousTime, float delta, float candidate, bool forward,
                                       AnimationEventReceiver* receiver)
{
    const float start = m_RangeStart;
    const float end = m_RangeEnd;
    const float length = end - start;
    const double time = m_Time;
    const float c = candidate;
    if (length <= 0.0f)
    {
        FireEvents(start, forward, start, start, false, receiver);
        return;
    }
    switch (m_WrapMode)
    {
    case kWrapLoop:
    {
        // The candidate is already wrapped, so the crossing has to be recognised from the raw sum.
        const float moved = m_WrappedTime + delta;
        if (moved >= end)
        {
            // On a range of 0 to 2, a step from 1.5 to 2.5 has c = 0.5. The first base is 0,
            // placing an event at 1.8 at time 1.8; the second is 2, placing one at 0.3 at time
            // 2.3.
            if (FireEvents(end, forward, start, time - (c - start) - length, false, receiver))
            {
                ResetCursor(0);
                FireEvents(c, forward, start, time - (c - start), false, receiver);
            }
        }
        else if (moved < start)
        {
            if (FireEvents(start, forward, start, time + (end - c), false, receiver))
            {
                // Playing backwards past the start continues from the end, so the last event comes
                // next.
                ResetCursor(EventCount() - 1);
                FireEvents(c, forward, start, time + (end - c) - length, false, receiver);
            }
        }
        else
        {
            FireEvents(c, forward, start, time - (c - start), false, receiver);
        }
        break;
    }
    case kWrapOnce:
    case kWrapClampForever:
        // Passes the raw time and not the clamped one. On a range of 1 to 3, time 0.5 clamps to 1,
        // which would fire an event at 1 too early.
        FireEvents(static_cast<float>(time), forward, start, start, false, receiver);
        break;
    case kWrapDefault:
        FireEvents(c, forward, start, start, false, receiver);
        break;
    case kWrapPingPong:
    {
        const int oldHalf = HalfCycle(previousTime, start, length);
        const int newHalf = HalfCycle(time, start, length);
        // The direction in clip time: with positive speed, even halves run towards the end and odd
        // ones back to the start.
        const bool direction = (newHalf & 1) != 0 ? !forward : forward;
        if (oldHalf == newHalf)
        {
            FireEvents(c, direction, start, time - (c - start), false, receiver);
        }
        else if (direction)
        {
            // The unwrapped time of the turn. On a range of 0 to 2, a step from 3.5 to 4.5 has c =
            // 0.5 and base 4, so an event at 0.3 passed before the turn belongs to time 3.7.
            const double base = forward ? time - (c - start) : time + (c - start);
            if (FireEvents(start, false, start, base, forward, receiver))
            {
                const AnimationClip::Events& events = m_Clip->GetEvents();
                // An event exactly on the turning point was fired by the call before, so the way
                // back begins with its neighbour.
                ResetCursor(!events.empty() && events.front().time == start ? 1 : 0);
                FireEvents(c, true, end, base, !forward, receiver);
            }
        }
        else
        {
            const double base = forward ? time - (end - c) : time + (end - c);
            if (FireEvents(end, true, end, base, !forward, receiver))
            {
                const AnimationClip::Events& events = m_Clip->GetEvents();
                const int last = EventCount() - 1;
                // The same rule at the other end: a last event placed exactly on the end is not
                // fired a second time.
                ResetCursor(last >= 0 && events[last].time == end ? last - 1 : last);
                FireEvents(c, false, start, base, forward, receiver);
            }
        }
        break;
    }
    default:
        break;
    }
}

int AnimationState::EventCount() const
{
    return m_Clip != nullptr ? static_cast<int>(m_Clip->GetEvents().size()) : 0;
}

// Fires the events from the cursor up to and including toTime. False means a handler changed the
// time or direction or dropped the clip, and the caller must not continue the step.
bool AnimationState::FireEvents(float toTime, bool forward, float origin, double base, bool mirrored,
                                AnimationEventReceiver* receiver)
{
    if (m_Clip == nullptr)
        return false;
    // The search includes an event exactly at the current position, so playback started at 0 fires
    // an event at 0.
    if (GetCursorState() == kCursorSearch)
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < EventCount() && found < 0; ++i)
                if (events[i].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int i = EventCount() - 1; i >= 0 && found < 0; --i)
                if (events[i].time <= m_WrappedTime)
                    found = i;
        }
        if (found >= 0)
            ResetCursor(found);
        else
            SetCursorState(kCursorNoneAhead);
    }
    // Nothing ahead is no interruption: true lets the caller go on to the part beyond the edge,
    // where it sets the cursor anew.
    if (GetCursorState() != kCursorValid)
        return true;

    const float wrappedAtStart = m_WrappedTime;
    const int speedSign = Sign(m_EffectiveSpeed);
    const int step = forward ? 1 : -1;
    // Handlers may change the clip's events or drop the clip: index and
    // size are read again on every pass.
    while (CursorInside())
    {
        // A copy, so the event stays valid while its own handler changes the clip's list.
        AnimationEvent event = m_Clip->GetEvents()[m_EventCursor];
        const float t = event.time;
        if (forward ? t > toTime : t < toTime)
            break;
        if (receiver != nullptr)
            receiver->FireAnimationEvent(event, *this);
        if (m_Clip == nullptr)
            return false;
        // The cursor was valid when the loop began, so a search state here comes from a handler
        // that set the time or changed the sign of the speed.
        if (GetCursorState() == kCursorSearch)
        {
            const int newSign = Sign(m_EffectiveSpeed);
            // With an unchanged sign or a moved time, the handler chose a position, and that
            // stands.
            if (newSign == speedSign || m_WrappedTime != wrappedAtStart)
                return false;
            // Only the direction changed, so playback is pinned to the event that caused it
            // instead of the end of the step. A stop parks the cursor on this event for SetSpeed
            // to resume from, and a reversal moves it to the neighbour on the other side.
            m_WrappedTime = t;
            m_Time = mirrored ? base - (t - origin) : base + (t - origin);
            if (newSign == 0)
                SetCursorState(kCursorParked);
            else
                ResetCursor(m_EventCursor - step);
            return false;
        }
        m_EventCursor += step;
    }
    return true;
}

void AnimationState::AddMixingTransform(Transform* transform, bool recursive)
{
    const int32_t id = transform != nullptr ? transform->GetInstanceID() : 0;
    m_MixingTransforms.insert(std::make_pair(id, recursive));
    m_DirtyBits |= kRebind;
}

void AnimationState::RemoveMixingTransform(Transform* transform)
{
    const int32_t id = transform != nullptr ? transform->GetInstanceID() : 0;
    if (m_MixingTransforms.erase(id) == 0)
    {
        ErrorString(FormatString("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. "
                                 "You can only remove transforms that have been added through AddMixingTransform",
                                 transform != nullptr ? transform->GetName() : ""));
    }
    // Asks for new bindings even when nothing was removed.
    m_DirtyBits |= kRebind;
}

bool AnimationState::ShouldMixTransform(Transform* transform) const
{
    // An empty list means no restriction. A list whose transforms have all been destroyed is not
    // empty, though, and then nothing is mixed.
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        const Transform* mixing = DynamicObjectCast<Transform>(Object::FindByInstanceIDNoLock(entry.first));
        if (mixing == nullptr || transform == nullptr)
            continue;
        if (mixing == transform)
            return true;
        if (!entry.second)
            continue;
        // A recursive entry covers all descendants, found by climbing from the transform to the
        // root. A non-recursive one covers only the transform itself.
        for (const Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
            if (parent == mixing)
                return true;
    }
    return false;
}

// Borrows the other state's table without owning it. The pointer is good only until the owner
// frees or reallocates its table, so the sharing must be renewed after that.
void AnimationState::ShareCurvesOf(const AnimationState& other)
{
    FreeCurveTable();
    m_Curves = other.m_Curves;
    m_FlagsA &= ~kOwnsCurves;
}

void AnimationState::FreeCurveTable()
{
    // Only an owned table is deleted. Clearing pointer and flag afterwards makes a second call
    // harmless and turns a borrower back into a state without curves.
    if ((m_FlagsA & kOwnsCurves) != 0)
        delete[] m_Curves;
    m_Curves = nullptr;
    m_FlagsA &= ~kOwnsCurves;
}

void AnimationState::AllocateCurveTable(int count)
{
    FreeCurveTable();
    // At least one entry is allocated, so the pointer is not null even for a count of zero. The
    // parentheses value-initialise the entries.
    m_Curves = new BoundCurve[count > 0 ? count : 1]();
    m_FlagsA |= kOwnsCurves;
}

// Puts a state stopped by FadeStep back at its last position, enabled and with a tiny weight, so
// that it can be sampled once more. Must be paired with EndLastFrameSample: a second call in
// between would swap the time away again and overwrite the saved weight.
void AnimationState::BeginLastFrameSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 1.001e-4f;
    m_FlagsA |= kEnabled;
}

void AnimationState::EndLastFrameSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = m_SavedWeight;
    // The state ends up disabled, as Stop had left it.
    m_FlagsA &= ~kEnabled;
}

// A null clip means it is going away: its states lose the pointer, which a FireEvents loop in
// progress checks after each handler. Otherwise they read range and events again. In both cases
// their curves must be bound anew.
void AnimationState::OnClipChanged(AnimationClip* clip, AnimationClip::UserList& users)
{
    for (AnimationClip::UserList::iterator it = users.begin(); it != users.end(); ++it)
    {
        AnimationState& state = *it->GetData();
        if (clip != nullptr)
        {
            state.ReadClipRange();
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_FlagsA &= ~kHasEvents;
        }
        state.m_DirtyBits |= kRebind;
    }
    // Done after the walk, since the iteration relies on the links that this cuts.
    if (clip == nullptr)
        users.clear();
}
