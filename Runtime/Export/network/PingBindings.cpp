// OrrexEngine.Ping: its first field holds a reference to the native ping
// record, which the network manager's ping thread holds another of; the
// last release frees it. A ping without its record (never made, or already
// destroyed) is not done, has time -1 and no address.
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/PingTime.h"

namespace
{
PingTime* RecordOf(MonoObject* self)
{
    return self != nullptr ? static_cast<PingTime*>(GetRecordPtrOfWrapper(self)) : nullptr;
}
} // namespace

void OrrexEngine_Ping__ctor(MonoObject* self, MonoString* address)
{
    PingTime* ping = new PingTime(ManagedStringToUtf8(address));
    SetRecordPtrOfWrapper(self, ping);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->QueuePing(ping);
}

MonoBoolean OrrexEngine_Ping_get_isDone(MonoObject* self)
{
    PingTime* ping = RecordOf(self);
    return ping != nullptr && ping->GetIsDone();
}

int OrrexEngine_Ping_get_time(MonoObject* self)
{
    PingTime* ping = RecordOf(self);
    return ping != nullptr ? ping->GetTime() : -1;
}

MonoString* OrrexEngine_Ping_get_ip(MonoObject* self)
{
    PingTime* ping = RecordOf(self);
    return StringResult(ping != nullptr ? ping->GetIP() : std::string());
}

// From the finaliser too, on the runtime's finaliser thread: the record's
// reference count is kept under its lock.
void OrrexEngine_Ping_DestroyPing(MonoObject* self)
{
    PingTime* ping = RecordOf(self);
    if (ping == nullptr)
        return;
    SetRecordPtrOfWrapper(self, nullptr);
    ping->Release();
}
