#pragma once
// The state a network view carries for its observed component, by the first
// kind that matches: a Rigidbody (pose and velocities), a Transform (local
// position, rotation and scale), an Animation (each state's enabled flag,
// weight and time) or a script (its "OnSerializeNetworkView"). Reading
// applies nothing unless every value arrived (and every float is finite);
// a script reads what it likes. Main thread.

class NetworkBitStream;
class NetworkView;
struct NetworkMessageInfo;
namespace Orrex
{
class Component;
}

// False when there is no state to carry: an unsupported kind (logged), a
// short or poisoned message, a script that could not run.
bool SerializeObservedState(Orrex::Component& observed, NetworkBitStream& stream, const NetworkMessageInfo& info);
