/*
 * Plays animation clips on a game object. The attached clips are turned into AnimationState
 * objects on first need; playback commands then change the states' enabled flag, weight and time,
 * and UpdateAnimation advances them, starts queued plays and calls BlendAll when there is
 * something to apply. The component owns its states, while m_Queue merely points at clones among
 * them. Event handlers can call back in during an update, so m_Updating defers removals and
 * additions. Pending rebinds and resorts collect in m_DirtyBits, and AddToManager decides whether
 * and in which list the component is updated.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationEventFiring.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <limits>

IMPLEMENT_CLASS_WITH_CALLBACKS(Animation, nullptr, &Animation::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Animation)

namespace
{
// Without a time manager the clock reads 0, so states can still be created.
double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
} // namespace

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_WrapMode(kWrapDefault), m_PlayAutomatically(true), m_AnimatePhysics(false),
      m_Visible(false), m_CullingType(kCullAlways), m_ChannelMask(0), m_BindingsObserved(false), m_BlendCache(), m_BlendCacheCount(0),
      m_BlendCacheUsed(false), m_DirtyBits(0), m_Updating(false), m_ManagerNode(this),
      m_ClipBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)),
      m_UserAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)), m_CullingRecord(this)
{
}

// The culling and manager lists hold nodes that live inside this object, so it has to leave them.
// m_Queue holds borrowed pointers, and clearing it after the states are deleted does not touch
// them.
Animation::~Animation()
{
    ClearCullingRenderers();
    DestroyStates();
    ClearBindings();
    m_CullingRecord.node.RemoveFromList();
    m_Queue.clear();
    m_Animations.clear();
    m_SyncedLayers.clear();
    m_ManagerNode.RemoveFromList();
}

// Both registrations are class-wide, so they are made here and not per component.
void Animation::InitializeClass()
{
    AnimationClip::SetClipChangedCallback(&AnimationState::OnClipChanged);
    RegisterSampleAnimationService();
}

void Animation::CleanupClass()
{
    CleanupAnimationBindingTypeTrees();
}

void Animation::PostLoad(int mode)
{
    Behaviour::PostLoad(mode);
    // Old culling links are dropped first, so that loading over a linked component leaves none
    // behind from its former culling type.
    ClearCullingRenderers();
    m_CullingRecord.node.RemoveFromList();
    if (m_CullingType == kCullByClipBounds)
        RecomputeClipBounds();
    LinkSceneCulling();
    if (m_CullingType == kCullByRenderers && !m_States.empty())
        SetupRendererCulling();
    // The :: picks the global IsPlaying; the member of that name asks whether a state is enabled,
    // which is a different question.
    if (m_PlayAutomatically && (mode & (1 | 4 | 8)) != 0 && IsGameObjectActive() && ::IsPlaying())
        PlayDefault(kPlayStopAll);
}

void Animation::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    // Mode 1 ends here, with states, queue and bindings left as they are.
    if (mode == 1)
        return;
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
    ClearBindings();
}

// --- States ---

AnimationState* Animation::NewState(const std::string& name, AnimationClip* clip)
{
    AnimationState* state = new AnimationState();
    state->Init(name, clip, CurrentTime(), ClipWrapMode(*clip), false);
    return state;
}

// A clip's own nonzero wrap mode wins; 0 defers to the component's m_WrapMode.
int Animation::ClipWrapMode(const AnimationClip& clip) const
{
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode;
}

// Building is put off until a state is asked for. Once m_States holds anything this returns at
// once, so AddClip and RemoveClip have to keep the list up to date themselves. Missing clips are
// skipped, so there may be fewer states than entries in m_Animations.
void Animation::CreateStatesForClips()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    DestroyStates();
    m_States.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        state->Init(clip->GetName(), clip, CurrentTime(), ClipWrapMode(*clip), false);
        m_States.push_back(state);
    }
    if (m_CullingType == kCullByRenderers)
        SetupRendererCulling();
    m_DirtyBits |= kRebindDirty;
    // While playing, AddToManager leaves out a component without states, so linking has to be
    // tried again now that they exist.
    AddToManager();
}

void Animation::DestroyStates()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    for (AnimationState* state : m_StatesAddedDuringUpdate)
        delete state;
    m_StatesAddedDuringUpdate.clear();
}

void Animation::RemoveStateAt(size_t index)
{
    // An event handler inside the update only marks; the update removes it.
    if (m_Updating)
    {
        m_States[index]->SetFlag(AnimationState::kMarkedForRemoval, true);
        return;
    }
    EraseStateAt(index);
}

void Animation::EraseStateAt(size_t index)
{
    delete m_States[index];
    m_States.erase(m_States.begin() + index);
    m_DirtyBits |= kResortDirty;
}

AnimationState* Animation::GetState(const std::string& name)
{
    CreateStatesForClips();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// The state is looked up by address and not dereferenced, so a pointer that is no longer in
// m_States simply gives null.
AnimationState* Animation::FindState(AnimationState* state)
{
    CreateStatesForClips();
    return OwnsState(state) ? state : nullptr;
}

bool Animation::OwnsState(const AnimationState* state) const
{
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

AnimationState* Animation::FindStateForClip(AnimationClip* clip)
{
    CreateStatesForClips();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

// The count includes queued clones and states marked for removal, but not those waiting in
// m_StatesAddedDuringUpdate.
int Animation::GetStateCount()
{
    CreateStatesForClips();
    return static_cast<int>(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    CreateStatesForClips();
    return index >= 0 && index < static_cast<int>(m_States.size()) ? m_States[index] : nullptr;
}

// --- Clips ---

AnimationClip* Animation::GetClip() const
{
    return m_Animation;
}

void Animation::SetClip(PPtr<AnimationClip> clip)
{
    m_Animation = clip;
}

// Attaches the clip itself when it is taken whole, without a loop frame and under its own name.
// Otherwise a copy is made, so that renaming or cropping does not alter the caller's clip: frames
// 10 to 20 give a cropped copy, while INT_MIN to INT_MAX under a new name gives a renamed one. An
// attached clip that already has the name gives up its place in the list to the new one.
void Animation::AddClip(AnimationClip* clip, const std::string& name, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    if (clip == nullptr)
        return;
    const bool wholeClip = firstFrame == INT_MIN && lastFrame == INT_MAX;
    if (addLoopFrame || !wholeClip || name != clip->GetName())
    {
        AnimationClip* copy = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        CopyBySerialization(*clip, *copy);
        copy->SetName(name.c_str());
        if (addLoopFrame || !wholeClip)
            copy->CropToFrameRange(firstFrame, lastFrame, addLoopFrame);
        clip = copy;
    }
    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* attached = entry;
        if (attached != nullptr && name == attached->GetName())
        {
            entry = clip;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));
    // With no states built yet there is nothing to adjust, as CreateStatesForClips will pick the
    // clip up from m_Animations later.
    if (!m_States.empty())
    {
        m_DirtyBits |= kRebindDirty;
        for (size_t i = 0; i < m_States.size(); ++i)
            if (m_States[i]->GetName() == name)
            {
                // The state of this name still refers to the clip that was replaced, so it makes
                // way for a new one.
                RemoveStateAt(i);
                break;
            }
        // Added during an update, the state joins when the update ends.
        (m_Updating ? m_StatesAddedDuringUpdate : m_States).push_back(NewState(name, clip));
        m_DirtyBits |= kResortDirty;
    }
    if (m_CullingType == kCullByClipBounds)
        RecomputeClipBounds();
}

void Animation::RemoveClip(AnimationClip* clip)
{
    bool removed = false;
    // Going backwards keeps the remaining indices valid while entries are erased, and the loop
    // runs on to catch a clip attached twice.
    for (size_t i = m_Animations.size(); i-- > 0;)
        if (static_cast<AnimationClip*>(m_Animations[i]) == clip)
        {
            m_Animations.erase(m_Animations.begin() + i);
            removed = true;
        }
    if (!removed)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == clip)
            RemoveStateAt(i);
    if (m_CullingType == kCullByClipBounds)
        RecomputeClipBounds();
    m_DirtyBits |= kRebindDirty;
}

void Animation::RemoveClip(const std::string& name)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* attached = m_Animations[i];
        if (attached != nullptr && name == attached->GetName())
        {
            m_Animations.erase(m_Animations.begin() + i);
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetName() == name)
            RemoveStateAt(i);
    if (m_CullingType == kCullByClipBounds)
        RecomputeClipBounds();
    m_DirtyBits |= kRebindDirty;
}

// Builds the union of the clips' boxes from their corners and converts it back to centre and
// extent. On one axis, centre 0 with extent 1 and centre 3 with extent 1 give lo -1 and hi 4,
// hence centre 1.5 and extent 2.5. Without a clip the result is an empty box at the origin.
void Animation::RecomputeClipBounds()
{
    bool any = false;
    Vector3f lo, hi;
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        const AABB& bounds = clip->GetBounds();
        const Vector3f min = bounds.m_Center - bounds.m_Extent;
        const Vector3f max = bounds.m_Center + bounds.m_Extent;
        // The first box seeds both corners; starting from the origin instead would stretch the
        // bounds towards it.
        lo = any ? Vector3f(std::min(lo.x, min.x), std::min(lo.y, min.y), std::min(lo.z, min.z)) : min;
        hi = any ? Vector3f(std::max(hi.x, max.x), std::max(hi.y, max.y), std::max(hi.z, max.z)) : max;
        any = true;
    }
    if (any)
        m_ClipBounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    else
        m_ClipBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

// --- Settings ---

void Animation::SetWrapMode(int wrapMode)
{
    // Existing states take the mode outright, even where the clip has its own; ClipWrapMode
    // applies when a state is built.
    m_WrapMode = wrapMode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(wrapMode);
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AnimationManager* manager = GetAnimationManagerPtr();
    // An unlinked component just keeps the flag, which AddToManager reads when it next picks a
    // list.
    if (!m_ManagerNode.IsInList() || manager == nullptr)
        return;
    (animatePhysics ? manager->GetFixedList() : manager->GetFrameList()).push_back(m_ManagerNode);
}

void Animation::SetCullingType(int type)
{
    if (type == m_CullingType)
        return;
    // The old links must go before m_CullingType changes, because its value tells which kind
    // exists. Renderer culling further down needs states; if there are none yet,
    // CreateStatesForClips sets it up later.
    if (m_CullingType == kCullByRenderers)
        ClearCullingRenderers();
    else if (m_CullingType == kCullByClipBounds || m_CullingType == kCullByUserBounds)
        m_CullingRecord.node.RemoveFromList();
    m_CullingType = type;
    if (type == kCullByClipBounds)
        RecomputeClipBounds();
    LinkSceneCulling();
    if (type == kCullByRenderers && !m_States.empty())
        SetupRendererCulling();
}

void Animation::SetLocalBounds(const AABB& bounds)
{
    m_UserAABB = bounds;
    // When user bounds are already in force this returns early, and just the box has changed.
    SetCullingType(kCullByUserBounds);
}

bool Animation::IsPlaying()
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!::IsPlaying())
        return;
    const bool wasLinked = m_ManagerNode.IsInList();
    AddToManager();
    // A component that gets linked by turning visible is updated at once, so that it does not show
    // the pose from before it was culled until the manager's next pass.
    if (m_ManagerNode.IsInList() && !wasLinked)
        UpdateAnimation(CurrentTime());
}

// Unlinks first, so the call also takes a component out when its conditions no longer hold. While
// ::IsPlaying() is true it must be enabled, active, have states, and be either visible or set to
// kCullAlways. Otherwise an active object is enough, and the frame list is used whatever
// m_AnimatePhysics says.
void Animation::AddToManager()
{
    m_ManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr)
        return;
    if (::IsPlaying())
    {
        if (GetEnabled() && (m_Visible || m_CullingType == kCullAlways) && IsGameObjectActive() &&
            !m_States.empty())
            (m_AnimatePhysics ? manager->GetFixedList() : manager->GetFrameList()).push_back(m_ManagerNode);
    }
    else if (IsGameObjectActive())
    {
        manager->GetFrameList().push_back(m_ManagerNode);
    }
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

// --- Per update ---

void Animation::SyncLayerTimes(int layer)
{
    // Keeps the enabled states of a layer in phase. Time and speed are averaged by weight as
    // fractions of the clip length, then scaled back to each state's own length. Take lengths 1
    // and 2 with equal weights, speed 1 and time 0.5: the time fractions 0.5 and 0.25 average to
    // 0.375, so the times become 0.375 and 0.75. The speeds become 0.75 and 1.5, and both states
    // finish a cycle together.
    double sum = 0.0, speedSum = 0.0, timeSum = 0.0;
    for (AnimationState* state : m_States)
    {
        if (state->GetLayer() != layer || !state->GetEnabled())
            continue;
        const double weight = std::max(state->GetWeight(), 0.0f);
        sum += weight;
        speedSum += weight * (state->GetSpeed() / state->GetLength());
        timeSum += weight * (state->GetTime() / state->GetLength());
    }
    // Weights that add up to next to nothing would make the divisions below meaningless. Written
    // with a !, the test also catches a NaN.
    if (!(static_cast<float>(sum) > 1e-4f))
        return;
    for (AnimationState* state : m_States)
    {
        if (state->GetLayer() != layer || !state->GetEnabled())
            continue;
        state->SetEffectiveSpeed(static_cast<float>(speedSum / sum * state->GetLength()));
        state->SetTime(static_cast<float>(timeSum / sum * state->GetLength()));
    }
}

// Runs one step: align the synced layers, advance the states, start queued plays, take in new
// states, then blend. Blending comes last so that a queued play started in this step already
// counts in it.
void Animation::UpdateAnimation(double now)
{
    for (int layer : m_SyncedLayers)
        SyncLayerTimes(layer);

    bool needsBlend = false;
    std::vector<AnimationState*> stopped;
    m_Updating = true;
    // Event handlers may add or remove clips: go by index, re-read the size
    // and keep no state pointer across an update.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // RemoveStateAt just marks while m_Updating is set, so state can still be used after an
        // event handler has removed its clip. An Update that returns true puts the state into the
        // last-frame pass below.
        if (state->GetEnabled() && state->Update(now, this) && !state->IsMarkedForRemoval())
            stopped.push_back(state);
        if (state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > 1e-4f)
            needsBlend = true;
        // The bits move to the component, so that a state erased a few lines down does not take
        // its changes with it.
        m_DirtyBits |= state->GetDirtyBits();
        state->ClearDirtyBits();
        if (state->IsMarkedForRemoval())
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            // The next state slides into slot i, hence no increment. A mark put on a state that
            // the loop has already passed is acted on in the next update.
            EraseStateAt(i);
            continue;
        }
        ++i;
    }
    m_Updating = false;
    if (ProcessQueue())
        needsBlend = true;
    if (!m_StatesAddedDuringUpdate.empty())
    {
        // Joining after the loop keeps new states from being advanced in the same step that
        // created them.
        m_States.insert(m_States.end(), m_StatesAddedDuringUpdate.begin(), m_StatesAddedDuringUpdate.end());
        m_StatesAddedDuringUpdate.clear();
        m_DirtyBits |= kRebindDirty | kResortDirty;
    }

    if (!stopped.empty())
    {
        // States noted in stopped are sampled once more between Begin and End, so a single
        // BlendAll covers them and the states still playing. OwnsState compares addresses alone,
        // so a state deleted since it was noted is passed over without being read.
        for (AnimationState* state : stopped)
            if (OwnsState(state))
                state->BeginLastFrameSample();
        BlendAll();
        for (AnimationState* state : stopped)
            if (OwnsState(state))
                state->EndLastFrameSample();
    }
    else if (needsBlend)
    {
        BlendAll();
    }
}

// Applies the states at their present times and weights: nothing is advanced and the queue is not
// looked at.
void Animation::Sample()
{
    bool contributes = false;
    for (AnimationState* state : m_States)
    {
        m_DirtyBits |= state->GetDirtyBits();
        state->ClearDirtyBits();
        if (state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > 1e-4f)
            contributes = true;
    }
    if (contributes)
        BlendAll();
}

// --- Playback commands ---

void Animation::ReportMissingState(const std::string& name)
{
    ErrorStringWithInstanceID(FormatString("The animation state %s could not be played because it couldn't be found!\n"
                                   "Please attach an animation clip with the name '%s' or call this function only "
                                   "for existing animations.",
                                   name.c_str(), name.c_str()),
                      GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    ErrorStringWithInstanceID(FormatString("The animation state %s could not be played because it is not attached to "
                                           "the animation component!\nYou have to provide an animation state that is "
                                           "attached to the same animation component.",
                                           state.GetName().c_str()),
                              GetInstanceID());
}

// True comes back for an unknown name too; that case is just reported. In queue mode the play
// waits for its own layer and starts without a fade.
bool Animation::Play(const std::string& name, int playMode)
{
    if (playMode == kPlayQueue)
        PlayQueued(name, 0, kPlayStopSameLayer);
    else
        CrossFade(name, 0.0f, playMode);
    return true;
}

AnimationState* Animation::PlayQueued(const std::string& name, int queueMode, int playMode)
{
    return CrossFadeQueued(name, 0.0f, queueMode, playMode);
}

AnimationState* Animation::CrossFadeQueued(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportMissingState(name);
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, playMode);
}

// A queued play gets a state of its own, so that the original can go on with its own time and
// weight in the meantime. The clone takes clip, wrap mode and layer from the original, but runs at
// speed 1 in blend mode. Its name has a suffix, so the parent name is what lets Stop and IsPlaying
// find it under the original name.
AnimationState* Animation::CloneState(AnimationState& state)
{
    AnimationState* clone = new AnimationState();
    clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), CurrentTime(), state.GetWrapMode(), true);
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->SetSpeed(1.0f);
    clone->SetBlendMode(kBlendModeBlend);
    clone->ShareCurvesOf(state);
    clone->ClearDirtyBits();
    clone->SetFlag(AnimationState::kQueuedClone, true);
    // Made inside an update (by an event handler), it joins when the update ends.
    (m_Updating ? m_StatesAddedDuringUpdate : m_States).push_back(clone);
    m_DirtyBits |= kResortDirty;
    return clone;
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    if (!OwnsState(&state))
    {
        ReportNotAttached(state);
        return nullptr;
    }
    AnimationState* clone = CloneState(state);
    // Queue mode 0 leaves the clone waiting for ProcessQueue. Another value starts it now, and the
    // true argument drops the queued plays it overrides.
    if (queueMode != 0)
        CrossFadeState(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedPlay{playMode, 0, fadeLength, clone});
    return clone;
}

// Starts the queued plays whose turn has come. An entry waits for the longest remaining time among
// the enabled states, in its own layer or across layers with kPlayStopAll, and starts once its
// fade is at least that long. With a state at 1.8 of 2.0, a fade of 0.3 starts now, whereas a fade
// of 0.1 waits. If nothing relevant is enabled, the remaining time is 0 and an entry with a fade
// of 0 or more starts straight away.
bool Animation::ProcessQueue()
{
    const float kNotComputed = -1.0f;
    float allRemaining = kNotComputed, layerRemaining = kNotComputed;
    int cachedLayer = 0;
    bool haveLayer = false;
    auto compute = [&](int layer) {
        allRemaining = 0.0f;
        layerRemaining = 0.0f;
        for (AnimationState* state : m_States)
        {
            if (!state->GetEnabled())
                continue;
            const int mode = state->GetWrapMode();
            // Wrap modes other than default and once have no end, so such a state holds back the
            // entries that wait on it for as long as it stays enabled.
            const float remaining = mode == kWrapDefault || mode == kWrapOnce
                                        ? static_cast<float>(state->GetRangeEnd() - state->GetTime())
                                        : std::numeric_limits<float>::infinity();
            // The running maximum starts at 0, so a state past its end cannot produce a negative
            // value, which would read as not computed.
            allRemaining = std::max(allRemaining, remaining);
            if (state->GetLayer() == layer)
                layerRemaining = std::max(layerRemaining, remaining);
        }
        cachedLayer = layer;
        haveLayer = true;
    };
    bool started = false;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the erase below would invalidate a reference into m_Queue.
        const QueuedPlay entry = m_Queue[i];
        const int layer = entry.state->GetLayer();
        float remaining;
        if ((entry.playMode & kPlayStopAll) != 0)
        {
            if (allRemaining < 0.0f)
                compute(layer);
            remaining = allRemaining;
        }
        else
        {
            if (!haveLayer || layer != cachedLayer || layerRemaining < 0.0f)
                compute(layer);
            remaining = layerRemaining;
        }
        if (entry.fadeLength >= remaining)
        {
            m_Queue.erase(m_Queue.begin() + i);
            // The queue is not cleared here, since the entries behind this one are still due. The
            // started state is enabled from now on, so the cached times are reset and later
            // entries measure against it as well.
            CrossFadeState(*entry.state, entry.fadeLength, entry.playMode, false);
            allRemaining = layerRemaining = kNotComputed;
            started = true;
            continue;
        }
        ++i;
    }
    return started;
}

bool Animation::PlayDefault(int playMode)
{
    AnimationClip* clip = m_Animation;
    // Having no default clip is a quiet false, whereas a default clip without a state is logged.
    if (clip == nullptr)
        return false;
    AnimationState* state = FindStateForClip(clip);
    if (state == nullptr)
    {
        LogMessageString("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__,
                         kLogMode, GetInstanceID());
        return false;
    }
    CrossFadeState(*state, 0.0f, playMode, true);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportMissingState(name);
        return;
    }
    CrossFadeState(*state, fadeLength, playMode, true);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportMissingState(name);
        return;
    }
    BlendState(*state, targetWeight, fadeLength);
}

// Brings target up and takes the other states down, in its layer or across layers with
// kPlayStopAll. A fade length of 0.001 or less switches at once: the others are stopped and set to
// weight 0, and target gets weight 1 directly.
void Animation::CrossFadeState(AnimationState& target, float fadeLength, int playMode, bool clearQueue)
{
    const bool allLayers = (playMode & kPlayStopAll) != 0;
    const bool fade = fadeLength > 0.001f;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
            continue;
        if (fade)
        {
            state->Fade(0.0f, fadeLength, true);
        }
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    target.SetEnabled(true);
    if (fade)
        target.Fade(1.0f, fadeLength, false);
    else
        target.SetWeightNow(1.0f, false);
    target.SetFadeOutLength(fadeLength);
    if (clearQueue)
    {
        // Queued plays that this one overrides are dropped. Their clones are marked and not
        // deleted here, as the state lists still hold them; UpdateAnimation erases them from
        // m_States.
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if (allLayers || clone->GetLayer() == target.GetLayer())
            {
                clone->Stop();
                clone->SetFlag(AnimationState::kQueuedClone | AnimationState::kMarkedForRemoval, true);
                m_Queue.erase(m_Queue.begin() + i);
                continue;
            }
            ++i;
        }
    }
    if (!OwnsState(&target))
        ReportNotAttached(target);
}

// Unlike CrossFadeState this leaves the other states and the queue alone, so several states can be
// blended together.
void Animation::BlendState(AnimationState& state, float targetWeight, float fadeLength)
{
    state.SetEnabled(true);
    state.Fade(targetWeight, fadeLength, false);
    state.SetFadeOutLength(fadeLength);
    if (!OwnsState(&state))
        ReportNotAttached(state);
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    for (QueuedPlay& entry : m_Queue)
        entry.state->SetFlag(AnimationState::kQueuedClone | AnimationState::kMarkedForRemoval, true);
    // The entries must go along with the marking, because an update deletes marked clones and the
    // queue would be left pointing at them.
    m_Queue.clear();
}

void Animation::Stop(const std::string& name)
{
    // A clone is matched by its parent name, so stopping a name also ends the plays that were
    // queued from it.
    for (AnimationState* state : m_States)
        if ((!state->IsClone() && state->GetName() == name) || (state->IsClone() && state->GetParentName() == name))
            state->Stop();
    for (size_t i = 0; i < m_Queue.size();)
    {
        if (m_Queue[i].state->GetParentName() == name)
        {
            m_Queue[i].state->Stop();
            m_Queue[i].state->SetFlag(AnimationState::kQueuedClone | AnimationState::kMarkedForRemoval, true);
            m_Queue.erase(m_Queue.begin() + i);
            continue;
        }
        ++i;
    }
}

// The enabled flags are not touched, so a playing state carries on from its start and a stopped
// one stays stopped.
void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0f);
}

void Animation::Rewind(const std::string& name)
{
    // Returning early avoids building the states just to rewind them.
    if (m_States.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0f);
}

bool Animation::IsPlaying(const std::string& name)
{
    CreateStatesForClips();
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled())
            continue;
        // A running clone counts as its parent, so a caller need not know that the play came from
        // the queue.
        if (state->GetName() == name || (state->IsClone() && state->GetParentName() == name))
            return true;
    }
    return false;
}

bool Animation::FireAnimationEvent(AnimationEvent& event, AnimationState& state)
{
    return FireAnimationEventOnScripts(event, state, *this);
}
