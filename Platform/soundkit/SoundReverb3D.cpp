// 3-D reverbs: each an SFX reverb unit (SoundEffects.h) fed the master mix,
// its tail added by the listener's distance. The record's room, room HF,
// room LF, decay time, decay HF ratio, reflections and their delay, reverb
// and its delay, HF and LF references, diffusion and density reach the
// unit; instance, environment, environment diffusion, decay LF ratio,
// modulation and flags are kept but not heard.

#include "Platform/soundkit/SoundKitState.h"

#include <algorithm>
#include <cmath>

namespace SoundKit
{

namespace
{
bool IsLive(const KitState& kit, const Reverb3D* reverb)
{
    return reverb != nullptr && std::find(kit.reverbs.begin(), kit.reverbs.end(), reverb) != kit.reverbs.end();
}

template<class Apply>
int WithReverb(Reverb3D* reverb, Apply apply)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!IsLive(kit, reverb))
        return kSoundErrInvalidParam;
    return apply(*reverb);
}

void PushProperties(Reverb3D& reverb)
{
    const ReverbProperties& p = reverb.properties;
    const float values[14] = {-10000.0f,          float(p.room),       float(p.roomHF),      p.decayTime,
                              p.decayHFRatio,     float(p.reflections), p.reflectionsDelay,  float(p.reverb),
                              p.reverbDelay,      p.diffusion,         p.density,            p.hfReference,
                              float(p.roomLF),    p.lfReference};
    for (int i = 0; i < 14; ++i)
        reverb.effect->SetParameter(i, values[i]);
}

float Weight(const KitState& kit, const Reverb3D& reverb)
{
    const float dx = kit.listenerPosition.x - reverb.position.x;
    const float dy = kit.listenerPosition.y - reverb.position.y;
    const float dz = kit.listenerPosition.z - reverb.position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance <= reverb.minDistance)
        return 1.0f;
    if (distance >= reverb.maxDistance)
        return 0.0f;
    return (reverb.maxDistance - distance) / (reverb.maxDistance - reverb.minDistance);
}
} // namespace

int System::CreateReverb(Reverb3D** reverb)
{
    if (reverb == nullptr)
        return kSoundErrInvalidParam;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!kit.initialised)
        return kSoundErrNotInitialized;
    Reverb3D* made = new Reverb3D();
    made->effect = CreateSoundEffect(kDSPTypeSFXReverb);
    PushProperties(*made);
    kit.reverbs.push_back(made);
    *reverb = made;
    return kSoundOK;
}

int Reverb3DRelease(Reverb3D* reverb)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!IsLive(kit, reverb))
        return kSoundErrInvalidParam;
    kit.reverbs.erase(std::remove(kit.reverbs.begin(), kit.reverbs.end(), reverb), kit.reverbs.end());
    delete reverb;
    return kSoundOK;
}

int Reverb3DSetActive(Reverb3D* reverb, bool active)
{
    return WithReverb(reverb, [active](Reverb3D& r) {
        r.active = active;
        return int(kSoundOK);
    });
}

int Reverb3DSet3DAttributes(Reverb3D* reverb, const Vector* position, float minDistance, float maxDistance)
{
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance)
        return kSoundErrInvalidParam;
    return WithReverb(reverb, [position, minDistance, maxDistance](Reverb3D& r) {
        if (position != nullptr)
            r.position = *position;
        r.minDistance = minDistance;
        r.maxDistance = maxDistance;
        return int(kSoundOK);
    });
}

int Reverb3DSetProperties(Reverb3D* reverb, const ReverbProperties* properties)
{
    if (properties == nullptr)
        return kSoundErrInvalidParam;
    return WithReverb(reverb, [properties](Reverb3D& r) {
        r.properties = *properties;
        PushProperties(r);
        return int(kSoundOK);
    });
}

int Reverb3DGetProperties(Reverb3D* reverb, ReverbProperties* properties)
{
    if (properties == nullptr)
        return kSoundErrInvalidParam;
    return WithReverb(reverb, [properties](Reverb3D& r) {
        *properties = r.properties;
        return int(kSoundOK);
    });
}

void MixReverbs(KitState& kit, float* master, unsigned int frames)
{
    float total = 0.0f;
    for (const Reverb3D* reverb : kit.reverbs)
        if (reverb->active)
            total += Weight(kit, *reverb);
    const float scale = total > 1.0f ? 1.0f / total : 1.0f;
    // Every active reverb runs each block, so a tail keeps ringing while the
    // listener walks out of reach.
    std::vector<float> dry;
    for (Reverb3D* reverb : kit.reverbs)
    {
        if (!reverb->active)
            continue;
        if (dry.empty())
            dry.assign(master, master + size_t(frames) * 2);
        kit.reverbBlock.assign(dry.begin(), dry.end());
        reverb->effect->Process(kit.reverbBlock.data(), frames, kit.sampleRate);
        const float weight = Weight(kit, *reverb) * scale;
        for (unsigned int i = 0; i < frames * 2; ++i)
            master[i] += kit.reverbBlock[i] * weight;
    }
}

} // namespace SoundKit
