/*
 * Bridges a native network stream to a script's managed BitStream object. SerializeScriptState
 * makes a wrapper, points its m_Ptr at the stream, invokes the script method and clears the
 * pointer again. While that method runs, its calls on the wrapper come back through the
 * ScriptBitStream functions, which look the stream up through the same field. The stream is
 * borrowed, so its validity rests on the pointer being set before the invoke and cleared after it.
 */
#include "Runtime/Network/ScriptBitStream.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMethodCache.h"
#include "Runtime/Network/NetworkBitStream.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RemoteCallScripts.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// The wrapper's "m_Ptr", or null when its class has none.
NetworkBitStream** StreamField(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    // Looked up by name on the object's own class, so the managed field must keep exactly this
    // name. The offset Mono reports counts from the start of the object, header included, which is
    // why it is added to the wrapper pointer directly.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(wrapper), "m_Ptr");
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<NetworkBitStream**>(reinterpret_cast<char*>(wrapper) + mono_field_get_offset(field));
}

// Shared guard of the operations below. When it returns false the operation has not run, so the
// caller's value is untouched.
template<class Operation>
bool WithStream(MonoObject* wrapper, Operation operation)
{
    NetworkBitStream* stream = GetScriptBitStream(wrapper);
    if (stream == nullptr)
        return false;
    operation(*stream);
    return true;
}
} // namespace

NetworkBitStream* GetScriptBitStream(MonoObject* wrapper)
{
    NetworkBitStream** field = StreamField(wrapper);
    return field != nullptr ? *field : nullptr;
}

bool SerializeScriptState(MonoBehaviour& script, NetworkBitStream& stream, const NetworkMessageInfo& info)
{
    Orrex::GameObject* gameObject = script.GetGameObjectPtr();
    MonoManager* manager = GetMonoManagerPtr();
    // These checks come before any managed allocation, so a script that cannot run costs no
    // garbage.
    if (gameObject == nullptr || !gameObject->IsActive() || script.GetInstance() == nullptr || manager == nullptr)
        return false;
    MonoMethod* method = script.GetMethodInSlot(kOnSerializeNetworkViewSlot);
    MonoClass* bitStreamClass = manager->GetCommonClasses().bitStream;
    if (method == nullptr || bitStreamClass == nullptr)
        return false;
    // mono_object_new allocates without running a constructor, so the native pointer has to be
    // filled in by hand before the script sees the object.
    MonoObject* wrapper = mono_object_new(mono_domain_get(), bitStreamClass);
    NetworkBitStream** field = StreamField(wrapper);
    if (field == nullptr)
    {
        ErrorString("The BitStream class has no native stream field (m_Ptr).");
        return false;
    }
    *field = &stream;
    // The managed method takes the message info as a value type, for which mono_runtime_invoke
    // expects the address of the raw data; the wrapper, a reference type, is passed as the object
    // pointer itself.
    NetworkMessageInfoMirror mirror;
    mirror.timestamp = info.timestamp;
    mirror.sender = info.sender;
    mirror.viewID = ToScriptViewID(info.viewID);
    void* arguments[2] = { wrapper, &mirror };
    // Read before the invoke, because the script may destroy its own component during the call and
    // the log below still needs the ID.
    int id = script.GetInstanceID();
    MonoObject* exception = nullptr;
    // With an exception slot given, a throwing script returns here normally, so the pointer is
    // cleared on that path too.
    mono_runtime_invoke(method, script.GetInstance(), arguments, &exception);
    // A script that kept the stream finds it detached.
    *field = nullptr;
    if (exception != nullptr)
        LogScriptingException(exception, id, "");
    return true;
}

bool ScriptBitStreamSerializeBool(MonoObject* wrapper, int32_t& value)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) {
        // The script side holds an int while the stream works on a bool. A value of 5 goes in as
        // true and, if the stream leaves it so, comes back as 1.
        bool flag = value != 0;
        stream.SerializeBool(flag);
        value = flag ? 1 : 0;
    });
}

bool ScriptBitStreamSerializeChar(MonoObject* wrapper, char& value)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) { stream.SerializeChar(value); });
}

bool ScriptBitStreamSerializeShort(MonoObject* wrapper, int16_t& value)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) { stream.SerializeShort(value); });
}

bool ScriptBitStreamSerializeInt(MonoObject* wrapper, int32_t& value)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) { stream.SerializeInt(value); });
}

bool ScriptBitStreamSerializeFloat(MonoObject* wrapper, float& value, float maxDelta)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) { stream.SerializeFloat(value, maxDelta); });
}

bool ScriptBitStreamSerializeQuaternion(MonoObject* wrapper, Quaternionf& value, float maxDelta)
{
    // Goes through the stream as four separate floats with no normalising afterwards. Both ends
    // must keep this component order, since nothing in the data marks which float is which.
    return WithStream(wrapper, [&](NetworkBitStream& stream) {
        stream.SerializeFloat(value.x, maxDelta);
        stream.SerializeFloat(value.y, maxDelta);
        stream.SerializeFloat(value.z, maxDelta);
        stream.SerializeFloat(value.w, maxDelta);
    });
}

bool ScriptBitStreamSerializeVector3(MonoObject* wrapper, Vector3f& value, float maxDelta)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) {
        stream.SerializeFloat(value.x, maxDelta);
        stream.SerializeFloat(value.y, maxDelta);
        stream.SerializeFloat(value.z, maxDelta);
    });
}

bool ScriptBitStreamSerializeViewID(MonoObject* wrapper, ScriptViewID& value)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) {
        // The stream works on the native ID, so the script's form is converted on the way in and
        // back on the way out, whichever direction the stream runs.
        NetworkViewID id = FromScriptViewID(value);
        stream.SerializeViewID(id);
        value = ToScriptViewID(id);
    });
}

bool ScriptBitStreamSerializeString(MonoObject* wrapper, MonoString*& value)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) {
        // When reading, the old string is not converted because it is about to be replaced. When
        // writing, a null reference goes out as empty text and the variable itself stays null.
        std::string text = stream.IsReading() || value == nullptr ? std::string() : ManagedStringToUtf8(value);
        stream.SerializeString(text);
        // The variable may be a field of an object on the managed heap.
        if (stream.IsReading())
            mono_gc_wbarrier_generic_store(&value, reinterpret_cast<MonoObject*>(ManagedStringFromStdString(text)));
    });
}

bool ScriptBitStreamIsReading(MonoObject* wrapper, bool& reading)
{
    return WithStream(wrapper, [&](NetworkBitStream& stream) { reading = stream.IsReading(); });
}
