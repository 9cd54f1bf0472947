/*
 * Moves the state of one observed component through a NetworkBitStream, with the same code for
 * writing and reading. SerializeObservedState tries the supported kinds in turn and hands over to
 * the helper for the first cast that succeeds. The three built-in helpers load the current values
 * into temporaries, run them through the stream and, when reading, put them back into the
 * component after the whole message has been checked. The order in which values pass through the
 * stream is the message layout, so a change to it must reach both ends together.
 */
#include "Runtime/Network/NetworkObservedState.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkBitStream.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/ScriptBitStream.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
const float kPositionDelta = 0.00001f;
const float kRotationDelta = 0.0001f;
const float kScaleDelta = 0.00001f;
const float kVelocityDelta = 0.00001f;
// Weights and times get a much coarser delta than positions: 0.01 against 0.00001.
const float kAnimationDelta = 0.01f;

// Rejects NaN as well as both infinities. A count of zero gives true, so an animation without
// states passes.
bool AllFinite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// Each value with its maximum delta, read into temporaries so a short or
// poisoned message changes nothing; true when the values may be applied.
bool SerializeFloats(NetworkBitStream& stream, float* values, const float* deltas, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        stream.SerializeFloat(values[i], deltas[i]);
    // Writing gives true whatever the stream's condition; NetworkView::BuildStateMessage asks IsOk
    // itself once the state is written.
    return !stream.IsReading() || (stream.IsOk() && AllFinite(values, count));
}

// Position, rotation (x, y, z, w), velocity, angular velocity: the body's
// four pose and velocity accessors.
bool SerializeRigidbody(Rigidbody& body, NetworkBitStream& stream)
{
    Vector3f position = body.GetPosition();
    Quaternionf rotation = body.GetRotation();
    Vector3f velocity = body.GetVelocity();
    Vector3f angular = body.GetAngularVelocity();
    // Slots 0-2 hold the position, 3-6 the rotation, 7-9 the velocity and 10-12 the angular
    // velocity. The setters below rely on these indexes.
    float values[13] = { position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w, velocity.x,
        velocity.y, velocity.z, angular.x, angular.y, angular.z };
    float deltas[13];
    // Index 2 still gets the position delta, 3 to 6 the rotation delta, and 7 to 12 the velocity
    // delta, which both velocities share.
    for (int i = 0; i < 13; ++i)
        deltas[i] = i < 3 ? kPositionDelta : (i < 7 ? kRotationDelta : kVelocityDelta);
    if (!SerializeFloats(stream, values, deltas, 13))
        return false;
    if (stream.IsReading())
    {
        body.SetPosition(Vector3f(values[0], values[1], values[2]));
        body.SetRotation(Quaternionf(values[3], values[4], values[5], values[6]));
        body.SetVelocity(Vector3f(values[7], values[8], values[9]));
        body.SetAngularVelocity(Vector3f(values[10], values[11], values[12]));
    }
    return true;
}

// Local position, rotation (x, y, z, w), scale, applied at once.
bool SerializeTransform(Transform& transform, NetworkBitStream& stream)
{
    const Vector3f& position = transform.GetLocalPosition();
    const Quaternionf& rotation = transform.GetLocalRotation();
    const Vector3f& scale = transform.GetLocalScale();
    float values[10] = { position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w, scale.x,
        scale.y, scale.z };
    float deltas[10];
    // The same split as for a rigidbody, except that slots 7 to 9 are the scale.
    for (int i = 0; i < 10; ++i)
        deltas[i] = i < 3 ? kPositionDelta : (i < 7 ? kRotationDelta : kScaleDelta);
    if (!SerializeFloats(stream, values, deltas, 10))
        return false;
    if (stream.IsReading())
        transform.SetLocalTRS(Vector3f(values[0], values[1], values[2]),
            Quaternionf(values[3], values[4], values[5], values[6]), Vector3f(values[7], values[8], values[9]));
    return true;
}

// For each state in order: enabled, weight, time.
bool SerializeAnimation(Animation& animation, NetworkBitStream& stream)
{
    // The states must exist before they are counted, since their number sizes both arrays. That
    // number is not written to the message, so both ends need the same states in the same order
    // for the values to line up.
    animation.CreateStatesForClips();
    const Animation::States& states = animation.GetStates();
    std::vector<bool> enabled(states.size());
    std::vector<float> values(2 * states.size());
    for (size_t i = 0; i < states.size(); ++i)
    {
        // A vector<bool> has no real bool to hand out by reference, so the flag passes through a
        // local and is stored afterwards.
        bool on = states[i]->GetEnabled();
        // Two slots per state: state 3 has its weight in values[6] and its time in values[7].
        values[2 * i] = states[i]->GetWeight();
        values[2 * i + 1] = float(states[i]->GetTime());
        stream.SerializeBool(on);
        stream.SerializeFloat(values[2 * i], kAnimationDelta);
        stream.SerializeFloat(values[2 * i + 1], kAnimationDelta);
        enabled[i] = on;
    }
    if (!stream.IsReading())
        return true;
    // Checked before the first setter runs, so a message that ends within the third state leaves
    // the first two as they were.
    if (!stream.IsOk() || !AllFinite(values.data(), values.size()))
        return false;
    for (size_t i = 0; i < states.size(); ++i)
    {
        states[i]->SetEnabled(enabled[i]);
        states[i]->SetWeight(values[2 * i]);
        states[i]->SetTime(values[2 * i + 1]);
    }
    return true;
}
} // namespace

bool SerializeObservedState(Orrex::Component& observed, NetworkBitStream& stream, const NetworkMessageInfo& info)
{
    // The result of the chosen helper is final: when it fails, no other kind is tried.
    if (Rigidbody* body = DynamicObjectCast<Rigidbody>(&observed))
        return SerializeRigidbody(*body, stream);
    if (Transform* transform = DynamicObjectCast<Transform>(&observed))
        return SerializeTransform(*transform, stream);
    if (Animation* animation = DynamicObjectCast<Animation>(&observed))
        return SerializeAnimation(*animation, stream);
    if (MonoBehaviour* script = DynamicObjectCast<MonoBehaviour>(&observed))
        return SerializeScriptState(*script, stream, info);
    if (stream.IsReading())
        ErrorString("Network View synchronization error. Received packet but the observed class is not supported as a synchronization type");
    else
    {
        char text[256];
        // snprintf cuts a long class name so that the text and its terminator fit in 256 bytes.
        std::snprintf(text, sizeof text,
            "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
            observed.GetClassName());
        ErrorString(text);
    }
    return false;
}
