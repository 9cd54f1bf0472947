#pragma once
// One player's side of an end-to-end test, run in a child process of its own
// (ChildPlayer.h): the engine with scripts and the NetProbe prefab on the
// kit's own clock, reporting by output lines. A role runs until its lifetime
// (ORREX_NET_LIFETIME seconds, default 30) passes or the parent closes stdin.

#include "ChildPlayer.h"
#include "ScriptedNetworkTest.h"

#include <poll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

class NetworkPlayerRole : public ScriptedNetworkTest
{
protected:
    void SetUp() override
    {
        ScriptedNetworkTest::SetUp();
        m_Manager->SetRealtimeSource(nullptr);
        m_Manager->SetDebugLevel(0);
        MakeNetProbePrefab(kStateSyncReliableDelta);
        const char* lifetime = getenv("ORREX_NET_LIFETIME");
        m_Lifetime = lifetime != nullptr ? atoi(lifetime) : 30;
        // A hard stop, should the parent vanish without closing stdin.
        alarm(unsigned(m_Lifetime + 10));
        m_End = NetKitGetTimeMS() + uint64_t(m_Lifetime) * 1000;
    }

    void Say(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        vprintf(format, args);
        va_end(args);
        printf("\n");
        fflush(stdout);
    }

    // Until the lifetime passes or the parent closes stdin.
    bool Running()
    {
        pollfd p = { 0, POLLIN, 0 };
        char byte;
        if (poll(&p, 1, 0) > 0 && read(0, &byte, 1) <= 0)
            return false;
        usleep(2000);
        return NetKitGetTimeMS() < m_End;
    }

    void Step()
    {
        Update();
        // The destroys and coroutines of a frame.
        RunDelayedCalls(~0);
        // Only the scripts' entries: the frame recorders' stay here.
        for (const std::string& entry : Entries())
            if (entry.compare(0, 3, "Net") == 0)
                Say("trace: %s", entry.c_str());
        Entries().clear();
    }

    // The root views of the live NetProbe clones.
    std::vector<NetworkView*> Clones()
    {
        std::vector<NetworkView*> roots;
        for (uint32_t id = 1; id < 400; ++id)
        {
            NetworkView* view = m_Manager->FindViewQuietly(NetworkViewID::Allocated(id));
            if (view != nullptr && std::string(view->GetGameObjectPtr()->GetName()) == "NetProbe(Clone)")
                roots.push_back(view);
        }
        return roots;
    }

    // The view on a clone's child "Lamp".
    static NetworkView* LampView(NetworkView& root)
    {
        Transform* lamp = root.GetGameObjectPtr()->GetTransformComponent()->GetChild(0);
        return static_cast<NetworkView*>(lamp->GetGameObjectPtr()->GetComponentAtIndex(1));
    }

    // "a b": the view IDs of a clone, root first.
    static std::string ViewIDs(NetworkView& root)
    {
        return std::to_string(root.GetViewID().GetIDNumber()) + " "
            + std::to_string(LampView(root)->GetViewID().GetIDNumber());
    }

    std::string Pose()
    {
        std::vector<NetworkView*> clones = Clones();
        if (clones.empty())
            return "none";
        Vector3f p = clones[0]->GetGameObjectPtr()->GetTransformComponent()->GetPosition();
        char text[96];
        snprintf(text, sizeof text, "%.5f,%.5f,%.5f", p.x, p.y, p.z);
        return text;
    }

    void SayStateWhenChanged(const std::string& state)
    {
        if (state != m_LastState)
            Say("state %s", state.c_str());
        m_LastState = state;
    }

    // The server's "Values" call to the others: every argument kind but the
    // info, which the receiver adds.
    void CallValuesOnOthers(NetworkView& probe)
    {
        MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), 3);
        for (int i = 0; i < 3; ++i)
            mono_array_set(bytes, uint8_t, i, uint8_t(i + 1));
        float amount = 2.5f;
        Vector3f where(1, 2, 3);
        ViewCall(probe, "Values", kCallOthers,
            Arguments({ BoxInt(7), Box(mono_get_single_class(), &amount), Text("h\xC3\xA9llo"),
                Box(Common().vector3, &where), reinterpret_cast<MonoObject*>(bytes) }));
    }

    int m_Lifetime = 30;
    uint64_t m_End = 0;
    std::string m_LastState;
};

// The trace a client prints for CallValuesOnOthers from the server.
const char kValuesTrace[] = "trace: NetProbe.Values 7 2.5 h\xC3\xA9llo (1, 2, 3) 01-02-03 from 0";

// What follows prefix on the child's first line starting with it, within
// timeoutMS; "" when none came.
inline std::string AfterLine(ChildPlayer& player, const std::string& prefix, int timeoutMS)
{
    int line = player.WaitForLine(prefix, timeoutMS);
    return line < 0 ? std::string() : player.Lines()[size_t(line)].substr(prefix.size());
}
