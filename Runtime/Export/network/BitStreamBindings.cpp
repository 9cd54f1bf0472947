// OrrexEngine.BitStream over the stream of the running OnSerializeNetworkView
// call (ScriptBitStream.h). A stream object outside its call names no
// stream: every call then raises NullReferenceException with an empty
// message, isWriting included.
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Network/ScriptBitStream.h"

namespace
{
void Require(bool hasStream)
{
    if (!hasStream)
        RaiseNullException("%s", "");
}
} // namespace

void OrrexEngine_BitStream_Serializeb(MonoObject* self, int* value)
{
    Require(ScriptBitStreamSerializeBool(self, *value));
}

// The character's low byte travels; reading replaces only that byte.
void OrrexEngine_BitStream_Serializec(MonoObject* self, mono_unichar2* value)
{
    char low = char(*value & 0xFF);
    Require(ScriptBitStreamSerializeChar(self, low));
    *value = mono_unichar2((*value & 0xFF00) | uint8_t(low));
}

void OrrexEngine_BitStream_Serializes(MonoObject* self, int16_t* value)
{
    Require(ScriptBitStreamSerializeShort(self, *value));
}

void OrrexEngine_BitStream_Serializei(MonoObject* self, int* value)
{
    Require(ScriptBitStreamSerializeInt(self, *value));
}

void OrrexEngine_BitStream_Serializef(MonoObject* self, float* value, float maxDelta)
{
    Require(ScriptBitStreamSerializeFloat(self, *value, maxDelta));
}

void OrrexEngine_BitStream_INTERNAL_CALL_Serializeq(MonoObject* self, Quaternionf* value, float maxDelta)
{
    Require(ScriptBitStreamSerializeQuaternion(self, *value, maxDelta));
}

void OrrexEngine_BitStream_INTERNAL_CALL_Serializev(MonoObject* self, Vector3f* value, float maxDelta)
{
    Require(ScriptBitStreamSerializeVector3(self, *value, maxDelta));
}

void OrrexEngine_BitStream_INTERNAL_CALL_Serializen(MonoObject* self, ScriptViewID* viewID)
{
    Require(ScriptBitStreamSerializeViewID(self, *viewID));
}

void OrrexEngine_BitStream_Serialize(MonoObject* self, MonoString** value)
{
    Require(ScriptBitStreamSerializeString(self, *value));
}

MonoBoolean OrrexEngine_BitStream_get_isReading(MonoObject* self)
{
    bool reading = false;
    Require(ScriptBitStreamIsReading(self, reading));
    return reading;
}

MonoBoolean OrrexEngine_BitStream_get_isWriting(MonoObject* self)
{
    bool reading = false;
    Require(ScriptBitStreamIsReading(self, reading));
    return !reading;
}
