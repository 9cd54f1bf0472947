#pragma once
// Animation (class 111): plays AnimationClips on its game object and the
// game object's children. It owns one AnimationState per attached clip,
// built lazily on first use, links itself into the AnimationManager's lists
// while it has something to play, and fires its states' events at the
// game object's scripts. Stored as version 3. Main thread only.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Camera/AnimationCulling.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <climits>

struct BoundTarget;
struct MaterialBinding;
class Renderer;
class Transform;

#include <set>
#include <string>
#include <vector>

enum AnimationCullingType
{
    kCullAlways = 0,
    kCullByRenderers = 1,
    kCullByClipBounds = 2,
    kCullByUserBounds = 3,
};

enum AnimationPlayMode
{
    kPlayStopSameLayer = 0,
    kPlayQueue = 1,
    kPlayStopAll = 4,
};

// States ordered by layer, highest first, then by name, greatest first.
struct AnimationStateLayerOrder
{
    bool operator()(const AnimationState* a, const AnimationState* b) const
    {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName() > b->GetName();
    }
};

class Animation : public Behaviour, public AnimationEventReceiver, public VisibilityCulledAnimation
{
public:
    DECLARE_OBJECT_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::vector<AnimationState*> States;
    typedef std::vector<PPtr<AnimationClip>> Clips;
    struct QueuedPlay
    {
        int32_t playMode;
        int32_t reserved;
        float fadeLength;
        AnimationState* state;
    };

    enum DirtyBits
    {
        kRebindDirty = 1,
        kResortDirty = 2,
    };

    Animation(MemLabelId label, ObjectCreationMode mode);

    // Installs the clips' change handler.
    static void InitializeClass();
    static void CleanupClass();

    void PostLoad(int mode) override;
    void Deactivate(int mode) override;

    // --- States ---
    void CreateStatesForClips();
    AnimationState* GetState(const std::string& name);
    AnimationState* FindState(AnimationState* state);
    AnimationState* FindStateForClip(AnimationClip* clip);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    const States& GetStates() const { return m_States; }

    // --- Clips ---
    int GetClipCount() const { return static_cast<int>(m_Animations.size()); }
    AnimationClip* GetClip() const;
    // Stores the reference only: the clip is neither loaded nor checked.
    void SetClip(PPtr<AnimationClip> clip);
    const Clips& GetClips() const { return m_Animations; }
    void SetClips(const Clips& clips) { m_Animations = clips; }
    // A part of the clip, a loop frame or another name makes a renamed copy
    // cut to the frames. A clip of that name is replaced, with its state.
    void AddClip(AnimationClip* clip, const std::string& name, int firstFrame = INT_MIN, int lastFrame = INT_MAX,
                 bool addLoopFrame = false);
    void RemoveClip(AnimationClip* clip);
    void RemoveClip(const std::string& name);

    // --- Settings ---
    int GetWrapMode() const { return m_WrapMode; }
    // Also sets every existing state's wrap mode.
    void SetWrapMode(int wrapMode);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    // Moves a linked component to the other list at once.
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    const AABB& GetLocalBounds() const { return m_UserAABB; }
    // Stores the user box and switches to culling type 3.
    void SetLocalBounds(const AABB& bounds);
    // The box culling places: the clips' for type 2, the user box for 3, a
    // zero box for the others.
    AABB GetCullingBounds() const;
    bool IsPlaying();
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible) override;

    // --- Culling (types 1 to 3) ---
    // Type 1: watches the first renderer of each game object below, stopping
    // at one another animation watches (which turns this one's culling off).
    void SetupRendererCulling();
    void CheckRendererVisibility() override;
    void RemoveCullingRenderer(Renderer* renderer) override;
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }
    // Types 2 and 3: the clip bounds or the user bounds placed by the
    // transform.
    AABB GetWorldCullingBounds() override;
    uint32_t GetCullingLayer() const override;
    bool IsInSceneCullList() const { return m_CullingRecord.node.IsInList(); }
    bool IsInManagerList() const { return m_ManagerNode.IsInList(); }

    // --- Playback commands ---
    bool Play(const std::string& name, int playMode);
    bool PlayDefault(int playMode);
    void CrossFade(const std::string& name, float fadeLength, int playMode);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    void CrossFadeState(AnimationState& state, float fadeLength, int playMode, bool clearQueue);
    void BlendState(AnimationState& state, float targetWeight, float fadeLength);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool IsPlaying(const std::string& name);
    void SyncLayer(int layer) { m_SyncedLayers.insert(layer); }
    // Queue mode 0 waits until the playing states have no more time left
    // than the fade; any other mode starts the clone at once. The clone, or
    // null when the name matches no state.
    AnimationState* PlayQueued(const std::string& name, int queueMode, int playMode);
    AnimationState* CrossFadeQueued(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    const std::vector<QueuedPlay>& GetQueue() const { return m_Queue; }

    // --- Per update ---
    // Advances the enabled states to now, removes the finished clones and
    // blends.
    void UpdateAnimation(double now);
    // Sorts when dirty and blends every contributing state onto the targets.
    void BlendAll();
    // Blends the states as they stand, without advancing them.
    void Sample();
    // Resolves every state's curves to Transform channels, material
    // properties and fields below the game object, and fills the states'
    // curve tables.
    void RebuildBindings();
    // Forgets the targets; the next blend binds again.
    void ClearBindings();
    const std::vector<BoundTarget>& GetBoundTargets() const { return m_BoundTargets; }
    const std::vector<MaterialBinding>& GetMaterialBindings() const { return m_MaterialBindings; }
    // True while the last blend could use the blend-state cache.
    bool UsedBlendCache() const { return m_BlendCacheUsed; }
    const std::vector<Transform*>& GetAnimatedRoots() const { return m_AnimatedRoots; }
    int GetChannelMask() const { return m_ChannelMask; }
    int GetDirtyBits() const { return m_DirtyBits; }

    bool FireAnimationEvent(AnimationEvent& event, AnimationState& state) override;

    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~Animation() override;

private:
    AnimationState* NewState(const std::string& name, AnimationClip* clip);
    void DestroyStates();
    void RemoveStateAt(size_t index);
    void EraseStateAt(size_t index);
    void SyncLayerTimes(int layer);
    void ReportMissingState(const std::string& name);
    bool OwnsState(const AnimationState* state) const;
    int ClipWrapMode(const AnimationClip& clip) const;
    void RecomputeClipBounds();
    AnimationState* CloneState(AnimationState& state);
    // Starts the entries whose fade covers what the playing states have
    // left; true when one started.
    bool ProcessQueue();
    void ReportNotAttached(const AnimationState& state);
    bool BoundTargetsAlive() const;
    void ClearCullingRenderers();
    // Links the record into the scene's list when the type is 2 or 3.
    void LinkSceneCulling();
    void RemoveBindingObservers();
    int MaterialBindingIndex(int materialIndex, Renderer* renderer);
    // Refills the cache of normal-blend states; false when more than it holds
    // contribute.
    bool UpdateBlendCache();
    void BlendCached();
    void BlendGeneral();
    void BlendAdditive();
    // Writes a blended float to a target of kind 1 or 5-9; lastWritten
    // tracks the run of field writes whose object gets PostLoad(0).
    void WriteFloatTarget(const BoundTarget& target, float value, Object*& lastWritten);

    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int32_t m_CullingType;
    std::vector<Transform*> m_AnimatedRoots;
    int32_t m_ChannelMask;
    std::vector<BoundTarget> m_BoundTargets;
    std::vector<MaterialBinding> m_MaterialBindings;
    // The bindings' targets have "OnDestroyedComponent" observers.
    bool m_BindingsObserved;
    enum
    {
        kBlendCacheSize = 32
    };
    AnimationState* m_BlendCache[kBlendCacheSize];
    int m_BlendCacheCount;
    bool m_BlendCacheUsed;
    States m_States;
    int32_t m_DirtyBits;
    // Inside UpdateAnimation, where event handlers may add and remove clips.
    bool m_Updating;
    States m_StatesAddedDuringUpdate;
    ListNode<Animation> m_ManagerNode;
    std::set<int32_t> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    Clips m_Animations;
    std::vector<QueuedPlay> m_Queue;
    AABB m_ClipBounds;
    AABB m_UserAABB;
    std::vector<Renderer*> m_CullingRenderers;
    AnimationCullingRecord m_CullingRecord;
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    transfer.Transfer(m_UserAABB, "m_UserAABB");
}
