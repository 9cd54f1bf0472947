/*
 * Carries a script's remote call from managed code to the network and back again. On the way out,
 * ViewCall and ViewCallToPlayer write a header, then PackCallParameters checks the managed
 * arguments against the declared method on the object's scripts and writes them behind that
 * header, and the network manager sends the stream. On the way in, InvokeReceivedCall finds the
 * method again, and InvokeWithArguments decodes the stream into native values, turns those into
 * Mono arguments and runs the method. Both directions take the parameter kinds from
 * DescribeMethod, whose static cache is emptied after a scripting reload. Scripts are remembered
 * by instance ID between invocations, because the code they run may destroy them.
 */
#include "Runtime/Network/RemoteCallScripts.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/AssemblyReloadCount.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>
#include <unordered_map>

namespace
{
// Null while there is no MonoManager. KindOfType then reports every value type as unsupported, and
// DescribeMethod treats no method as remote.
const CommonScriptingClasses* Common()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Maps a declared parameter type to the kind that decides how it is packed. Primitive types match
// by type code, while structs match by class pointer against the common scripting classes. An enum
// arrives here as a value type, so it ends up unsupported even when its underlying type is int.
RemoteCallArgumentKind KindOfType(MonoType* type)
{
    const CommonScriptingClasses* common = Common();
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_BOOLEAN: return kCallArgumentBool;
    case MONO_TYPE_I4: return kCallArgumentInt;
    case MONO_TYPE_R4: return kCallArgumentFloat;
    case MONO_TYPE_STRING: return kCallArgumentString;
    case MONO_TYPE_SZARRAY:
        // Only byte[] can travel: an int[] has the same type code but another element class, so it
        // is unsupported.
        return mono_class_get_element_class(mono_class_from_mono_type(type)) == mono_get_byte_class()
            ? kCallArgumentBytes
            : kCallArgumentUnsupported;
    case MONO_TYPE_VALUETYPE:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        if (common == nullptr || klass == nullptr)
            return kCallArgumentUnsupported;
        if (klass == common->networkPlayer)
            return kCallArgumentPlayer;
        if (klass == common->networkViewID)
            return kCallArgumentViewID;
        if (klass == common->vector3)
            return kCallArgumentVector3;
        if (klass == common->quaternion)
            return kCallArgumentQuaternion;
        if (klass == common->networkMessageInfo)
            return kCallArgumentMessageInfo;
        return kCallArgumentUnsupported;
    }
    default: return kCallArgumentUnsupported;
    }
}

// Types come back in declaration order and without the instance itself, so index i here lines up
// with entry i of the kinds and with the i-th supplied argument. Mono's iterator returns null
// after the last parameter, which ends the loop.
std::vector<MonoType*> ParameterTypes(MonoMethod* method)
{
    std::vector<MonoType*> types;
    MonoMethodSignature* signature = mono_method_signature(method);
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        types.push_back(type);
    return types;
}

// What a method's declaration says, looked up once per method: the [RPC]
// attribute and the parameters. Cleared after every reload of the scripting
// domain, whose new methods may take the addresses of the old ones.
struct CallMethodInfo
{
    bool remote = false;
    std::vector<MonoType*> types;
    // Parallel to types: entry i is the kind of types[i].
    std::vector<RemoteCallArgumentKind> kinds;
};

// The returned reference stays valid while further methods are added, since unordered_map does not
// move its elements when it grows. The clear below ends it, so callers use it within one operation
// and do not store it.
const CallMethodInfo& DescribeMethod(MonoMethod* method)
{
    static std::unordered_map<MonoMethod*, CallMethodInfo> cache;
    static MonoClass* cachedFor = nullptr;
    static unsigned cachedReload = 0;
    const CommonScriptingClasses* common = Common();
    MonoClass* rpc = common != nullptr ? common->rpc : nullptr;
    const unsigned reload = GetAssemblyReloadCount();
    // The attribute class is part of the check as well as the reload count. Methods described
    // while the common classes were not there were cached as not remote, and those entries must go
    // once the class is known.
    if (rpc != cachedFor || reload != cachedReload)
    {
        cache.clear();
        cachedFor = rpc;
        cachedReload = reload;
    }
    auto found = cache.find(method);
    if (found != cache.end())
        return found->second;
    CallMethodInfo& info = cache[method];
    info.remote = rpc != nullptr && MethodHasAttribute(method, rpc);
    info.types = ParameterTypes(method);
    for (MonoType* type : info.types)
        info.kinds.push_back(KindOfType(type));
    return info;
}

// The name from Mono is a heap string that the caller owns, so it is copied before mono_free
// releases it. A null name gives an empty text.
std::string TypeName(MonoType* type)
{
    char* name = mono_type_get_name(type);
    std::string text = name != nullptr ? name : "";
    mono_free(name);
    return text;
}

// Outcome of looking for the method on one script. Skipped means the loop goes on to the next
// script; failed means an error was already logged and the whole call is given up.
enum MethodSearch
{
    kMethodFound,
    kMethodSkipped,
    kCallFailed,
};

// The script's method of that name, checked for the [RPC] attribute.
MethodSearch FindCallMethod(NetworkManager& manager, MonoBehaviour& script, const char* name, MonoMethod*& method)
{
    method = script.FindMethod(name);
    if (method == nullptr)
    {
        // A script with a live instance simply lacks the method, which is normal when an object
        // has several scripts. Without an instance nobody can tell whether the method would exist,
        // so the call fails instead of passing over it.
        if (script.GetInstance() != nullptr)
            return kMethodSkipped;
        manager.NetError(FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.", name));
        return kCallFailed;
    }
    // A method of the right name without the attribute stops the search, even if a later script on
    // the object has a proper [RPC] method of that name.
    if (!DescribeMethod(method).remote)
    {
        manager.NetError(FormatString("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. "
                                      "You need to add the RPC attribute in front of the function declaration",
            name, GetScriptClassNameOfBehaviour(script).c_str()));
        return kCallFailed;
    }
    return kMethodFound;
}

// The script components of the game object by instance ID: a call may
// destroy or add components, so each is looked up again before its turn.
std::vector<int> ScriptIDs(Orrex::GameObject& gameObject)
{
    std::vector<int> ids;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == ClassID::MonoBehaviour)
            if (Orrex::Component* component = gameObject.GetComponentAtIndex(i))
                ids.push_back(component->GetInstanceID());
    return ids;
}

// Null when the ID no longer names a live object, when that object is not a MonoBehaviour, or when
// the script belongs to another game object. The game object is compared by pointer only.
MonoBehaviour* LiveScript(int instanceID, Orrex::GameObject* gameObject)
{
    MonoBehaviour* script = DynamicObjectCast<MonoBehaviour>(FindLiveObjectByInstanceID(instanceID));
    return script != nullptr && script->GetGameObjectPtr() == gameObject ? script : nullptr;
}

// Copies one managed argument into its native form. The caller must have checked that argument is
// not null and that its class is the one kind stands for, because the copies below trust the size
// that goes with the kind. CheckArguments does both first, and also turns away the two kinds that
// return false here.
bool ToCallValue(MonoObject* argument, RemoteCallArgumentKind kind, RemoteCallValue& value)
{
    value.kind = kind;
    // Boxed value types keep their data inside the object, and unboxing yields a pointer to it.
    // Strings and arrays are reference objects with no boxed value, so they must not be unboxed.
    void* data = kind == kCallArgumentString || kind == kCallArgumentBytes ? nullptr : mono_object_unbox(argument);
    switch (kind)
    {
    case kCallArgumentBool: value.b = *static_cast<MonoBoolean*>(data) != 0; return true;
    case kCallArgumentInt:
    // A player shares the int case: its struct is carried as one 32-bit number.
    case kCallArgumentPlayer: std::memcpy(&value.i, data, 4); return true;
    case kCallArgumentFloat: std::memcpy(value.f, data, 4); return true;
    case kCallArgumentVector3: std::memcpy(value.f, data, 12); return true;
    case kCallArgumentQuaternion: std::memcpy(value.f, data, 16); return true;
    case kCallArgumentViewID:
    {
        // The managed view ID is read as three 32-bit fields, 12 bytes, and rebuilt through the
        // native constructor in the same order.
        uint32_t fields[3];
        std::memcpy(fields, data, sizeof fields);
        value.viewID = NetworkViewID(fields[0], fields[1], fields[2]);
        return true;
    }
    case kCallArgumentString: value.text = ManagedStringToUtf8(reinterpret_cast<MonoString*>(argument)); return true;
    case kCallArgumentBytes:
    {
        MonoArray* array = reinterpret_cast<MonoArray*>(argument);
        size_t length = mono_array_length(array);
        // The element address is taken only when there is an element 0; an empty array leaves a
        // null pointer and assigns an empty range.
        const uint8_t* bytes = length > 0 ? reinterpret_cast<const uint8_t*>(mono_array_addr_with_size(array, 1, 0)) : nullptr;
        value.bytes.assign(bytes, bytes + length);
        return true;
    }
    case kCallArgumentMessageInfo:
    case kCallArgumentUnsupported: break;
    }
    return false;
}

// Checks the supplied arguments against the method's declaration; with
// stream, also writes them.
bool CheckArguments(NetworkManager& manager, MonoMethod* method, const char* name, MonoArray* arguments,
    NetKitBitStream* stream)
{
    // Scripts may pass a null array for a call without arguments, which counts as zero supplied.
    size_t supplied = arguments != nullptr ? mono_array_length(arguments) : 0;
    const CallMethodInfo& description = DescribeMethod(method);
    const std::vector<MonoType*>& parameters = description.types;
    size_t declared = parameters.size();
    // One missing argument is tolerated here, because a method may end with a message info that
    // the receiver fills in. For a method taking (int, NetworkMessageInfo), declared is 2; a call
    // with one argument has supplied 1, and 2 equals 1 + 1, so it passes on to the next check.
    if (declared != supplied && declared != supplied + 1)
    {
        manager.NetError(FormatString("Sending RPC '%s' failed because the number of supplied parameters doesn't match "
                                      "the rpc declaration. Expected %d but got %d parameters.",
            name, int(declared), int(supplied)));
        return false;
    }
    // The one parameter left out must be the message info. declared is at least 1 here, so kinds
    // has a last element.
    if (declared == supplied + 1 && description.kinds.back() != kCallArgumentMessageInfo)
    {
        manager.NetError(FormatString("Sending RPC '%s' failed because the number of supplied parameters doesn't match "
                                      "the RPC declaration. Expected %d but got %d parameters.",
            name, int(declared), int(supplied)));
        return false;
    }
    for (size_t i = 0; i < supplied; ++i)
    {
        MonoObject* argument = mono_array_get(arguments, MonoObject*, i);
        if (argument == nullptr)
        {
            manager.NetError(FormatString("Sending RPC failed because '%s' parameter %d was null", name, int(i)));
            return false;
        }
        MonoClass* expected = mono_class_from_mono_type(parameters[i]);
        MonoClass* given = mono_object_get_class(argument);
        // Classes must be identical, with no conversion: a boxed int given for a float parameter
        // is refused, although C# itself would widen it.
        if (given != expected)
        {
            manager.NetError(FormatString("Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. "
                                          "Expected '%s' but got '%s'",
                name, int(i), TypeName(parameters[i]).c_str(), TypeName(mono_class_get_type(given)).c_str()));
            return false;
        }
        RemoteCallArgumentKind kind = description.kinds[i];
        // Passing a message info explicitly ends here. With (int, NetworkMessageInfo) and two
        // arguments the counts agree and the classes match, yet the sender may not supply that
        // value, since the receiver makes its own.
        if (kind == kCallArgumentUnsupported || kind == kCallArgumentMessageInfo)
        {
            manager.NetError(FormatString("Sending RPC failed because '%s' parameter %d (%s) is not supported.", name,
                int(i), TypeName(parameters[i]).c_str()));
            return false;
        }
        // Without a stream the loop only checks, so a second script with the same method is still
        // held to its own declaration.
        if (stream == nullptr)
            continue;
        RemoteCallValue value;
        ToCallValue(argument, kind, value);
        if (kind == kCallArgumentString && value.text.size() > kMaxCallStringBytes)
            manager.NetError("Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
        if (!WriteCallValue(*stream, value))
        {
            manager.NetError(FormatString("Sending RPC failed because '%s' parameter %d (%s) is not supported.", name,
                int(i), TypeName(parameters[i]).c_str()));
            return false;
        }
    }
    return true;
}

// One managed argument per decoded value; the storage outlives the call.
struct ManagedArguments
{
    // The argument array in the form mono_runtime_invoke takes: for a value type the address of
    // its data, for a string or array the object itself. Entries point into the vectors below,
    // which therefore must not change size once MakeManagedArguments has filled this one.
    std::vector<void*> pointers;
    // Decoded from the stream by ReadCallValues. Numbers, vectors and view IDs are passed to Mono
    // straight from here.
    std::vector<RemoteCallValue> values;
    // Mono expects a boolean of its own type, so each bool gets a MonoBoolean here whose address
    // can be passed.
    std::vector<MonoBoolean> bools;
    // One copy of the message info per slot, although only message info parameters point at
    // theirs.
    std::vector<NetworkMessageInfoMirror> infos;
    std::vector<MonoObject*> objects;
};

// Expects out.values to be filled already and derives the other vectors from it, one slot per
// value.
void MakeManagedArguments(ManagedArguments& out, const NetworkMessageInfoMirror& info)
{
    size_t count = out.values.size();
    // All vectors get their final size before any address is taken. Growing one inside the loop
    // could move its elements and leave earlier pointers dangling.
    out.bools.resize(count);
    out.infos.resize(count, info);
    out.objects.resize(count, nullptr);
    out.pointers.resize(count, nullptr);
    MonoDomain* domain = mono_domain_get();
    for (size_t i = 0; i < count; ++i)
    {
        RemoteCallValue& value = out.values[i];
        switch (value.kind)
        {
        case kCallArgumentBool:
            out.bools[i] = value.b ? 1 : 0;
            out.pointers[i] = &out.bools[i];
            break;
        case kCallArgumentInt:
        case kCallArgumentPlayer: out.pointers[i] = &value.i; break;
        case kCallArgumentFloat:
        case kCallArgumentVector3:
        case kCallArgumentQuaternion: out.pointers[i] = value.f; break;
        case kCallArgumentViewID: out.pointers[i] = &value.viewID; break;
        case kCallArgumentMessageInfo: out.pointers[i] = &out.infos[i]; break;
        case kCallArgumentString:
            // Text that did not decode reaches the method as a null string, which is distinct from
            // an empty one.
            out.objects[i] = value.textDecoded ? reinterpret_cast<MonoObject*>(ManagedStringFromStdString(value.text)) : nullptr;
            out.pointers[i] = out.objects[i];
            break;
        case kCallArgumentBytes:
        {
            MonoArray* array = mono_array_new(domain, mono_get_byte_class(), value.bytes.size());
            // A zero-length array has no first element to address, so the copy is left out and the
            // script receives an empty array, not null.
            if (!value.bytes.empty())
                std::memcpy(mono_array_addr_with_size(array, 1, 0), value.bytes.data(), value.bytes.size());
            out.objects[i] = reinterpret_cast<MonoObject*>(array);
            out.pointers[i] = array;
            break;
        }
        case kCallArgumentUnsupported: break;
        }
    }
}

// The gate both sending operations pass first; null tells them to stop, and the reason has been
// logged if there is a manager to log it. Having no connection is an error, while a disabled group
// is an ordinary state and is only noted as information.
NetworkManager* ConnectedManager(NetworkView& view, const char* name)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || manager->GetPeerType() == kDisconnected)
    {
        if (manager != nullptr)
            manager->NetError("Can't send RPC function since no connection was started.");
        return nullptr;
    }
    int group = int(view.GetGroup());
    if ((manager->GetSendingGroups() & (1u << group)) == 0)
    {
        manager->NetInfo(FormatString("RPC %s is ignored since the group of its network view is disabled.", name));
        return nullptr;
    }
    return manager;
}
// Decodes the method's arguments from stream at offset and invokes it; false
// (logged) when they do not decode.
bool InvokeWithArguments(NetworkManager& manager, MonoBehaviour& script, MonoMethod* method, const char* name,
    NetKitBitStream& stream, size_t offset, const NetworkMessageInfoMirror& info)
{
    // Lives on the stack until the method has returned, because the pointers handed to Mono refer
    // into it.
    ManagedArguments arguments;
    // Each attempt rewinds to the start of the arguments. An earlier script whose declaration did
    // not fit has already moved the read position.
    stream.SetReadOffset(offset);
    if (!ReadCallValues(stream, DescribeMethod(method).kinds, arguments.values))
    {
        manager.NetError(FormatString("Failed to invoke arriving RPC method because the parameters didn't match the "
                                      "function declaration. '%s' of '%s'.",
            name, GetScriptClassNameOfBehaviour(script).c_str()));
        return false;
    }
    MakeManagedArguments(arguments, info);
    // Read before the invocation, as the method may destroy its own script and the exception log
    // still needs the ID.
    int id = script.GetInstanceID();
    MonoObject* exception = nullptr;
    // With the exception slot passed, a managed exception comes back in it instead of unwinding
    // through native code. A method without parameters gets a null argument array.
    MonoObject* result = mono_runtime_invoke(method, script.GetInstance(),
        arguments.pointers.empty() ? nullptr : arguments.pointers.data(), &exception);
    if (exception != nullptr)
        LogScriptingException(exception, id, "");
    else if (LiveScript(id, script.GetGameObjectPtr()) == &script && script.GetInstance() != nullptr)
        script.StartCoroutineIfEnumerator(method, result);
    // True means the method was run, even if it threw. InvokeReceivedCall therefore does not try
    // another script after an exception.
    return true;
}
} // namespace

void CallOnNetworkInstantiate(NetworkManager& manager, MonoBehaviour& script, const NetworkMessageInfoMirror& info)
{
    if (script.GetInstance() == nullptr)
    {
        Orrex::GameObject* gameObject = script.GetGameObjectPtr();
        manager.NetError(FormatString("Network instantiated object, %s, has a missing script component attached",
            gameObject != nullptr ? gameObject->GetName() : ""));
        return;
    }
    // Found through a fixed slot and not by name, so FindCallMethod is not involved and no [RPC]
    // attribute is asked for.
    MonoMethod* method = script.GetMethodInSlot(kOnNetworkInstantiateSlot);
    if (method == nullptr)
        return;
    // Nothing was packed for this callback: its message info comes from the info parameter, so an
    // empty stream at offset 0 is enough.
    NetKitBitStream none;
    InvokeWithArguments(manager, script, method, "OnNetworkInstantiate", none, 0, info);
}

bool PackCallParameters(NetworkManager& manager, Orrex::GameObject& gameObject, const char* name,
    NetKitBitStream& stream, MonoArray* arguments)
{
    // Turns true once one script has accepted the arguments. From then on the stream is complete
    // and later scripts are only checked.
    bool written = false;
    for (int id : ScriptIDs(gameObject))
    {
        MonoBehaviour* script = LiveScript(id, &gameObject);
        MonoMethod* method = nullptr;
        MethodSearch search = script != nullptr ? FindCallMethod(manager, *script, name, method) : kMethodSkipped;
        if (search == kCallFailed)
            return false;
        if (search == kMethodSkipped)
            continue;
        // On failure the stream may hold the header and some of the arguments. Both callers return
        // without sending it.
        if (!CheckArguments(manager, method, name, arguments, written ? nullptr : &stream))
            return false;
        written = true;
    }
    if (!written)
        manager.NetError(FormatString("RPC call failed because the function '%s' does not exist in the any script attached to'%s'",
            name, gameObject.GetName()));
    return written;
}

void InvokeReceivedCall(NetworkManager& manager, Orrex::GameObject& gameObject, const char* name,
    NetKitBitStream& stream, size_t argumentsOffset, const NetKitAddress& sender, const NetworkViewID& viewID,
    uint64_t timestamp)
{
    NetworkMessageInfoMirror info;
    // Kit time is in milliseconds and the managed message info uses seconds: 12500 becomes 12.5.
    info.timestamp = double(timestamp) / 1000.0;
    info.sender = manager.FindPlayerByAddress(sender);
    // A call this peer makes on itself comes from its own internal address, so its own player
    // number replaces whatever the lookup found.
    if (sender == manager.GetKitPeer().GetInternalAddress())
        info.sender = manager.GetPlayerNumber();
    info.viewID = ToScriptViewID(viewID);

    // The game object is also kept by ID and looked up before each script's turn, since a lookup
    // by ID notices when it has been destroyed.
    int gameObjectID = gameObject.GetInstanceID();
    bool found = false;
    for (int id : ScriptIDs(gameObject))
    {
        Orrex::GameObject* owner = DynamicObjectCast<Orrex::GameObject>(FindLiveObjectByInstanceID(gameObjectID));
        MonoBehaviour* script = owner != nullptr ? LiveScript(id, owner) : nullptr;
        MonoMethod* method = nullptr;
        MethodSearch search = script != nullptr ? FindCallMethod(manager, *script, name, method) : kMethodSkipped;
        // An unloadable script or a missing attribute ends the call here, as it does when sending,
        // and later scripts get no turn.
        if (search == kCallFailed)
            return;
        if (search == kMethodSkipped)
            continue;
        found = true;
        // If the arguments do not decode for this script, the loop tries the next one. That allows
        // two scripts to declare the same name with different parameters, and the first that fits
        // runs.
        if (InvokeWithArguments(manager, *script, method, name, stream, argumentsOffset, info))
            return;
    }
    // Reached with found set when a method existed but none decoded; that was logged per script,
    // so only a name found nowhere is reported.
    if (!found)
        manager.NetError(FormatString("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
            name, gameObject.GetName()));
}

void ViewCall(NetworkView& view, const char* name, int mode, MonoArray* arguments)
{
    NetworkManager* manager = ConnectedManager(view, name);
    Orrex::GameObject* gameObject = view.GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr)
        return;
    int group = int(view.GetGroup());
    RemoteCallHeader header;
    header.viewID = view.GetViewID();
    // Keeps the target and the buffered flag and drops higher bits: 6 is everyone (2) plus
    // buffered (4) and passes unchanged, while 14 would become 6.
    header.mode = mode & 7;
    NetKitBitStream stream;
    if (!WriteCallHeader(stream, header))
        return;
    // Bit position just after the header. The local call starts reading there, because its header
    // is never parsed.
    size_t argumentsOffset = stream.GetNumberOfBitsUsed();
    if (!PackCallParameters(*manager, *gameObject, name, stream, arguments))
        return;
    if ((mode & kCallTargetMask) == kCallAll)
    {
        // The local run reads from a copy, so the stream that is sent afterwards keeps its own
        // read position.
        NetKitBitStream local = stream;
        InvokeReceivedCall(*manager, *gameObject, name, local, argumentsOffset, manager->GetKitPeer().GetInternalAddress(),
            header.viewID, manager->GetKitPeer().GetTime());
    }
    // The view's group is read before the local call, which may destroy it.
    manager->SendCallFromView(name, mode, stream, header.viewID, group);
}

void ViewCallToPlayer(NetworkView& view, const char* name, int target, MonoArray* arguments)
{
    NetworkManager* manager = ConnectedManager(view, name);
    Orrex::GameObject* gameObject = view.GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr)
        return;
    RemoteCallHeader header;
    header.viewID = view.GetViewID();
    header.mode = kCallTarget;
    const ConnectedPlayer* record = manager->FindPlayerRecord(target);
    // No direct link to the target. On a server that means the player is not connected. A client
    // may simply not know the others, so it marks the call for relaying, puts the real target in
    // the header and addresses it to player 0, the server.
    if (record == nullptr)
    {
        if (manager->GetPeerType() == kServer)
        {
            manager->NetError("Can't send RPC function because the target is not connected to the server.");
            return;
        }
        header.relay = true;
        header.target = target;
        record = manager->FindPlayerRecord(0);
        if (record == nullptr)
            return;
    }
    NetKitBitStream stream;
    // The header has to be written first, since the receiver reads it before the arguments; the
    // short-circuit keeps that order and skips packing if the header fails.
    if (!WriteCallHeader(stream, header) || !PackCallParameters(*manager, *gameObject, name, stream, arguments))
        return;
    // A copy by value, so the send does not depend on the record staying where it is in the player
    // list.
    ConnectedPlayer recipient = *record;
    manager->SendCallToPlayer(name, recipient, stream, int(view.GetGroup()));
}
