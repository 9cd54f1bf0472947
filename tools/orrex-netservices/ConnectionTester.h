#pragma once
// Our loopback connection tester. It answers a NAT-type request (107) with
// 108 and its configured type, and a connect-back request (253, the asker's
// listening port) by linking to that port from its own listening socket,
// then dropping the link; when it cannot (or the no-connect-back switch is
// on) it sends the asker 254.

#include "tools/orrex-netservices/NetService.h"

#include <map>

struct ConnectionTesterSettings
{
    // Sent as is: a type past 4 lets a test see an invalid answer.
    uint8_t natType = 0;
    bool noConnectBack = false;
    bool banAll = false;
    NetServiceReport report = nullptr;
};

class ConnectionTester : public NetService
{
public:
    explicit ConnectionTester(const ConnectionTesterSettings& settings = ConnectionTesterSettings());

protected:
    void OnStart() override;
    void OnStop() override { m_ConnectBacks.clear(); }
    void HandlePacket(const NetKitPacket& packet) override;

private:
    void CannotConnectBack(const NetKitAddress& asker);

    ConnectionTesterSettings m_Settings;
    // Where a connect-back goes -> who asked for it.
    std::map<std::pair<uint32_t, uint16_t>, NetKitAddress> m_ConnectBacks;
};
