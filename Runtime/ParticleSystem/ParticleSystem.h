#pragma once
// ParticleSystem (class 198): one module-based particle effect. It owns the
// playback settings, the particle arrays, fifteen modules and the
// simulation state carried between updates. Once per frame
// TickParticleSystems advances every system of the update list, each as one
// job on the engine's job scheduler; the main thread then hands each
// system's bounds to its ParticleSystemRenderer (class 199). Everything but
// the update jobs runs on the main thread.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>
#include <memory>

class ParticleSystemRenderer;
struct EmissionAccumulator;
struct ParticleSystemModules;
struct SubEmitterEvent;
class InitialModule;
class ShapeModule;
class EmissionModule;
class SizeModule;
class RotationModule;
class ColorModule;
class UVModule;
class VelocityModule;
class ForceModule;
class ClampVelocityModule;
class SizeBySpeedModule;
class RotationBySpeedModule;
class ColorBySpeedModule;
class CollisionModule;
class SubModule;

// The stored playback settings, clamped after every transfer.
struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    int32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;
};

// A box as min and max corners; the zero box at the origin when empty.
struct ParticleBounds
{
    Vector3f min = Vector3f(0, 0, 0);
    Vector3f max = Vector3f(0, 0, 0);
};

// Run-time state, never stored.
struct ParticleSystemState
{
    // One per sub-emitter slot: birth, death, collision.
    static constexpr int kSubEmitterSlots = 3;

    float accumulatedTime = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool stopEmitting = false;
    bool isSubEmitter = false;
    bool emitByDistance = false;
    int32_t pendingEmission = 0;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Vector3f emitterVelocity = Vector3f(0, 0, 0);
    ParticleBounds bounds;
    float time = 0.0f;
    Vector3f previousPosition = Vector3f(0, 0, 0);
    int32_t remainingSteps = 0;
    float maxSize = 1.0f;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t sortMode = 0;
    // This update's view of the shared event block.
    SubEmitterEvent* events = nullptr;
    int32_t eventCount = 0;
    int32_t eventCapacity = 0;
    float birthStartDelay = 0.0f;
    float birthCycleLimit = 0.0f;
    float birthLifetime = 0.0f;
    bool subEmitterPresent[kSubEmitterSlots] = {false, false, false};
};

class ParticleSystem : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(ParticleSystem, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    // Steps longer than this are split; an update runs at most kMaxSteps
    // steps, and at most kMaxParticleSteps steps of one particle each, and
    // drops the rest (a stored speed of 1e9 would otherwise hang the frame:
    // 100,000 steps of 200 particles took seconds). A particle started in a
    // step counts as one even when it dies at once: 1,000 starts a step that
    // all died were never counted.
    static constexpr float kMaxStepLength = 0.03f;
    static constexpr int kMaxSteps = 100000;
    static constexpr size_t kMaxParticleSteps = 1000000;
    // Particles per pass of the modules and the integration: their arrays
    // stay in cache from one pass to the next.
    static const size_t kUpdateChunk = 512;

    ParticleSystem(MemLabelId label, ObjectCreationMode mode);

    // Fills the player loop's particle step; registers the mesh callbacks.
    static void InitializeClass();

    // Seeds the generators; on an active game object remembers the position,
    // plays when the world plays and playOnAwake is set, and joins the
    // update list.
    void PostLoad(int mode) override;
    // Without a ParticleSystemRenderer, adds one whose first material is the
    // built-in "Default-Particle.mat"; a refused add is logged.
    void ResetHook() override;
    void Deactivate(int mode) override;

    // Playback. Play restarts a playing system (time 0, delay again) and
    // resumes a paused one; a sub-emitter ignores it.
    void Play(bool autoPrewarm = true);
    void Stop();
    void Pause();
    void Clear();
    // Brings the system t seconds ahead in fixed steps and leaves it paused;
    // only the span that can still leave living particles is simulated.
    void Simulate(float t);
    // Chooses that span and sets the time and the emission phase; false when
    // a non-looping system would have no particles left.
    bool PrepareSimulate(float t, float& span);
    // A prewarmed looping system simulated ahead as if a cycle had run.
    void AutoPrewarm();
    // Plays with emission stopped when stopped; the count is started at the
    // next step.
    void Emit(int count);
    void PlayIfStopped();
    // A stopped system is alive while it has particles; any other is alive.
    bool IsAlive() const;
    bool IsPlaying() const { return m_State.playing; }
    bool IsStopped() const { return !m_State.playing && m_State.stopped; }

    // The records of particles [0, n) (both optional arrays made first).
    void GetParticles(ParticleRecord* records, int n);
    // Replaces the particles; those with a negative or NaN lifetime are removed.
    void SetParticles(const ParticleRecord* records, int n);
    int GetParticleCount() const { return static_cast<int>(m_Particles.array_size()); }

    // The script accessors.
    float GetTime() const { return m_State.time; }
    void SetTime(float time) { m_State.time = time; }
    float GetDuration() const { return m_Settings.lengthInSec; }
    float GetStartDelay() const { return m_Settings.startDelay; }
    void SetStartDelay(float value) { m_Settings.startDelay = value; }
    float GetPlaybackSpeed() const { return m_Settings.speed; }
    void SetPlaybackSpeed(float value) { m_Settings.speed = value; }
    bool GetLoop() const { return m_Settings.looping; }
    void SetLoop(bool value) { m_Settings.looping = value; }
    bool GetPlayOnAwake() const { return m_Settings.playOnAwake; }
    void SetPlayOnAwake(bool value) { m_Settings.playOnAwake = value; }
    bool GetEnableEmission() const;
    void SetEnableEmission(bool value);
    float GetEmissionRate() const;
    void SetEmissionRate(float value);
    float GetStartLifetime() const;
    void SetStartLifetime(float value);
    float GetStartSpeed() const;
    void SetStartSpeed(float value);
    float GetStartSize() const;
    void SetStartSize(float value);
    float GetStartRotation() const;
    void SetStartRotation(float value);
    ColorRGBAf GetStartColor() const;
    void SetStartColor(const ColorRGBAf& color);
    float GetGravityModifier() const;
    void SetGravityModifier(float value);

    // Every system of the list by dt seconds (of which speed scales) in steps
    // of at most 0.03 s, or of the fixed time step.
    static void UpdateSystems(List<ParticleSystem>& systems, float dt, bool fixedStep);
    // The length of each step of an update of dt seconds.
    static float SubStepLength(float dt, bool fixedStep);

    // Copies of the colours and sizes for one draw, changed by the enabled
    // colour and size modules in that order; the texture sheet writes the
    // sheet positions when they are asked for. [Limit: arrays hold the
    // particle count]
    void ApplyRenderModules(const ParticleArrays& particles, ColorRGBA32* colors, float* sizes,
                            float* sheetPositions) const;

    // Job side, on this system's own queue: counts the interval from t0 to
    // t0 + dt of a cycle of duration seconds with the sub-emitter's copied
    // settings and queues an event at the particle when any start. The
    // caller checks for room.
    int QueueSubEmitterEvent(EmissionAccumulator& accumulator, int subEmitterIndex, size_t particle, float t0,
                             float dt, float duration);
    bool EventQueueHasRoom() const { return m_State.eventCount < m_State.eventCapacity; }
    void KillParticle(size_t index);

    ParticleArrays& GetParticles() { return m_Particles; }
    const ParticleArrays& GetParticles() const { return m_Particles; }
    ParticleSystemSettings& GetSettings() { return m_Settings; }
    const ParticleSystemSettings& GetSettings() const { return m_Settings; }
    ParticleSystemState& GetState() { return m_State; }
    const ParticleSystemState& GetState() const { return m_State; }
    InitialModule& GetInitialModule();
    ShapeModule& GetShapeModule();
    EmissionModule& GetEmissionModule();
    SizeModule& GetSizeModule();
    RotationModule& GetRotationModule();
    ColorModule& GetColorModule();
    UVModule& GetUVModule();
    const UVModule& GetUVModule() const;
    VelocityModule& GetVelocityModule();
    ForceModule& GetForceModule();
    ClampVelocityModule& GetClampVelocityModule();
    SizeBySpeedModule& GetSizeBySpeedModule();
    RotationBySpeedModule& GetRotationBySpeedModule();
    ColorBySpeedModule& GetColorBySpeedModule();
    CollisionModule& GetCollisionModule();
    SubModule& GetSubModule();
    const SubModule& GetSubModule() const;
    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }
    // The renderer on the same game object; null for none.
    ParticleSystemRenderer* GetRenderer() const;

protected:
    ~ParticleSystem() override;

private:
    static void* UpdateJob(void* system);
    bool BeginUpdate(float dt);
    void UpdateBounds();
    void ComputeBounds();
    void UpdateSizeScales();
    void StepLoop(float step);
    void AdvanceTime(float step);
    void UpdateParticles(size_t from, float dt);
    void PreIntegrate(size_t first, size_t end, float dt);
    // Lifetime and motion of particles [first, end), the dead left in
    // place; optionally with the initial module's step in the same pass.
    // Without KeepDead the dead four at a time may move too: nothing reads
    // them before the kill discards them.
    template<bool WithInitialModule, bool TermsCleared, bool KeepDead = true>
    size_t Integrate(size_t first, size_t end, float dt);
    template<bool KeepDead>
    size_t StepInLanes(size_t first, size_t end, float dt);
    template<class StartFraction>
    size_t PrepareStartsInLanes(size_t first, float dt, float tn, const StartFraction& startFraction);
    // Swaps out the dead from index from on, queueing their death events.
    void KillDead(size_t from);
    void QueueDeathEvent(size_t index);
    void PostIntegrate(size_t first, size_t& end, float dt);
    // Returns how many particles it started.
    size_t EmitForStep(float t0, float t1, float dt, bool emit);
    size_t AddParticles(int count);
    void StartParticles(size_t first, const Matrix4x4f& matrix, float dt, float t, int rateCount,
                        const EmissionAccumulator& accumulator, const Vector3f& emitterVelocity);
    void ResizeParticles(size_t count);
    // Pass 1: the events the coming update may queue; copies the
    // sub-emitters' settings and marks them as sub-emitters.
    int EstimateSubEmitterEvents(float dt, bool fixedStep);
    // Pass 3: the queued events become particles of the sub-emitters.
    void ProcessSubEmitterEvents(bool fixedStep);
    void ClearSubEmitterEvents();
    // The particle's world position and velocity.
    void WorldPositionAndVelocity(size_t i, Vector3f& position, Vector3f& velocity) const;

    ParticleArrays m_Particles;
    ParticleSystemSettings m_Settings;
    ParticleSystemState m_State;
    // Never shared: a copy of the system transfers the modules into its own.
    std::unique_ptr<ParticleSystemModules> m_Modules;
    float m_JobDeltaTime;
    bool m_JobFixedStep;
    Vector3f m_JobGravity;
    ListNode<ParticleSystem> m_UpdateNode;

    friend class SubModule;
};

// The player loop's particle step: every system of the update list by the
// frame's delta time; nothing below 1e-4 s.
void TickParticleSystems();
// The global update list. Main thread.
List<ParticleSystem>& GetParticleSystemUpdateList();
