// OrrexEngine.MasterServer.PollHostList: a new HostData object per host of
// the last list the master-server client received, its fields set by name
// in the list's order. The other calls are rows of InternalCalls.tsv.
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/MasterServerReplies.h"

#include <vector>

namespace
{
// Value fields take the value's address, reference fields the object.
void SetField(MonoObject* object, const char* name, void* value)
{
    // A name the class lacks is skipped without a report, and the field keeps the value it had.
    // The name must therefore match the managed field exactly.
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, value);
}

// mono_object_new runs no managed constructor: the object starts zeroed, and the SetField calls
// below are all that fill it.
MonoObject* NewHostData(MonoClass* klass, const MasterServerHostData& host)
{
    MonoDomain* domain = mono_domain_get();
    MonoObject* data = mono_object_new(domain, klass);
    // mono_field_set_value copies as many bytes as the managed field's type has, so each local
    // must be as wide as the field it fills.
    int useNat = host.useNat;
    int connectedPlayers = host.connectedPlayers;
    int playerLimit = host.playerLimit;
    int port = host.port;
    MonoBoolean passwordProtected = host.passwordProtected ? 1 : 0;
    // A host without addresses gets an array of length 0, not null.
    MonoArray* ip = mono_array_new(domain, mono_get_string_class(), host.ip.size());
    for (size_t i = 0; i < host.ip.size(); ++i)
        mono_array_setref(ip, i, ManagedStringFromStdString(host.ip[i]));
    SetField(data, "m_Nat", &useNat);
    SetField(data, "m_GameType", ManagedStringFromStdString(host.gameType));
    SetField(data, "m_GameName", ManagedStringFromStdString(host.gameName));
    SetField(data, "m_ConnectedPlayers", &connectedPlayers);
    SetField(data, "m_PlayerLimit", &playerLimit);
    SetField(data, "m_IP", ip);
    SetField(data, "m_Port", &port);
    SetField(data, "m_PasswordProtected", &passwordProtected);
    SetField(data, "m_Comment", ManagedStringFromStdString(host.comment));
    SetField(data, "m_GUID", ManagedStringFromStdString(host.guid));
    return data;
}
} // namespace

MonoArray* OrrexEngine_MasterServer_PollHostList()
{
    MonoClass* klass = GetMonoManager().GetCommonClasses().hostData;
    // Without the managed class no array can be typed, so the result is null. A missing
    // master-server client gives an empty array instead.
    if (klass == nullptr)
        return nullptr;
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    // A named local, so that the reference below stays valid until the return when there is no
    // client.
    const std::vector<MasterServerHostData> none;
    const std::vector<MasterServerHostData>& hosts = masterServer != nullptr ? masterServer->PollHostList() : none;
    MonoArray* result = mono_array_new(mono_domain_get(), klass, hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i)
        mono_array_setref(result, i, NewHostData(klass, hosts[i]));
    return result;
}
