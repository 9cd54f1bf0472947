#pragma once
// The compressed form of an animation clip's rotation curve: key times as
// delta-coded hundredths of a second, key values as 32-bit packed rotations
// and slopes quantised to 6 bits. The clip decides when to use it and
// serializes it as "CompressedAnimationCurve". Any thread; no shared state.

#include "Runtime/AnimationCurves/QuaternionCurve.h"
#include "Runtime/Mesh/PackedBitVector.h"

#include <string>

class CompressedAnimationCurve
{
public:
    typedef KeyframeTpl<Quaternionf> Keyframe;

    CompressedAnimationCurve();

    // Fills the record from a curve. Times are coded from the smaller of 0
    // and the earliest key, so decoded times start at 0; only in-slopes are
    // stored when every key's out-slope equals its in-slope.
    void Compress(const QuaternionCurve& curve);
    // Rebuilds the curve's keys, infinity modes (caches reset) and path. A
    // record whose packed data do not fit together (a vector's bytes too few
    // for its items, rotations other than one per key, more slope items than
    // two sets per key) is logged and leaves the curve without keys.
    void Decompress(QuaternionCurve& curve) const;
    // Whether the packed data fit together: every vector's bytes hold its
    // items, one rotation per key, and one or two slope sets per key.
    bool IsConsistent() const;

    // Key times (time - base) x 100, truncated, as differences from the
    // previous key.
    void CompressTimes(const dynamic_array<Keyframe>& keys);
    // As many keys as stored times, each at the running sum x 0.01.
    void DecompressTimes(dynamic_array<Keyframe>& keys) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
    static const char* GetTypeString() { return "CompressedAnimationCurve"; }

    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    // In-slopes of all keys (4 floats each), then, unless equal, out-slopes.
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    std::string m_Path;
};
