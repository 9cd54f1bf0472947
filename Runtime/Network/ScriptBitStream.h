#pragma once
// The scripts' side of a state exchange: the managed BitStream made around
// the native stream for one "OnSerializeNetworkView" call (its "m_Ptr" names
// the stream only during the call), and the operations its internal calls
// forward to ("OrrexEngine.BitStream::Serializeb" and the rest). Each
// operation answers false for a wrapper that names no stream, for the binding
// to raise the null-reference exception. Main thread.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>

class MonoBehaviour;
class NetworkBitStream;
struct NetworkMessageInfo;

// Runs the script's "OnSerializeNetworkView" over stream: only for an active
// game object, a live instance and a class with the method. False when it
// did not run; an exception in it is logged and counts as run.
bool SerializeScriptState(MonoBehaviour& script, NetworkBitStream& stream, const NetworkMessageInfo& info);

// Null when the wrapper names no stream (outside its call).
NetworkBitStream* GetScriptBitStream(MonoObject* wrapper);

// Any non-zero value is true; written back as 0 or 1.
bool ScriptBitStreamSerializeBool(MonoObject* wrapper, int32_t& value);
bool ScriptBitStreamSerializeChar(MonoObject* wrapper, char& value);
bool ScriptBitStreamSerializeShort(MonoObject* wrapper, int16_t& value);
bool ScriptBitStreamSerializeInt(MonoObject* wrapper, int32_t& value);
bool ScriptBitStreamSerializeFloat(MonoObject* wrapper, float& value, float maxDelta);
// x, y, z, w, each with maxDelta.
bool ScriptBitStreamSerializeQuaternion(MonoObject* wrapper, Quaternionf& value, float maxDelta);
bool ScriptBitStreamSerializeVector3(MonoObject* wrapper, Vector3f& value, float maxDelta);
bool ScriptBitStreamSerializeViewID(MonoObject* wrapper, ScriptViewID& value);
// Writing converts the text to UTF-8; reading replaces it.
bool ScriptBitStreamSerializeString(MonoObject* wrapper, MonoString*& value);
bool ScriptBitStreamIsReading(MonoObject* wrapper, bool& reading);
