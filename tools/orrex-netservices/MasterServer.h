#pragma once
// Our loopback master server: one table of host rows per game type, kept
// through the kit's lightweight-database requests. A registration (an update
// without a row identifier, or with one this server does not know) makes a
// row and is answered with 200 and the row's identifier; the server adds
// cells 0-3 (row identifier, the host's address and port as seen, last
// update) and 12 (the host's GUID text) to every reply row. A host may change
// or remove only its own rows, and its rows go when its link does.
// Main thread only (the caller of Poll).

#include "Platform/netkit/NetKitDatabase.h"
#include "tools/orrex-netservices/NetService.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MasterServerSettings
{
    // Asked of every request; a request with another password is answered
    // with 80. Empty: none.
    std::string password;
    // Every link is refused with 22.
    bool banAll = false;
    // After each registration: a redirect (201) to these addresses.
    bool redirect = false;
    NetKitAddress redirectMaster;
    NetKitAddress redirectFacilitator;
    // After each registration: a text message (202) with this text; the
    // length sent is declaredLength when it is not 0 (tests: a length past
    // the packet).
    std::string text;
    int32_t declaredLength = 0;
    NetServiceReport report = nullptr;
};

class MasterServer : public NetService
{
public:
    explicit MasterServer(const MasterServerSettings& settings = MasterServerSettings());

    // The rows of a table (tests).
    size_t CountRows(const std::string& table) const;

protected:
    void OnStart() override;
    void OnStop() override { m_Tables.clear(); }
    void HandlePacket(const NetKitPacket& packet) override;

private:
    struct Row
    {
        uint32_t id = 0;
        NetKitAddress owner;
        uint64_t guid = 0;
        int64_t lastUpdate = 0;
        std::vector<NetKitCell> cells;
    };

    void HandleUpdate(const NetKitPacket& packet, NetKitBitStream& in);
    void HandleRemove(const NetKitPacket& packet, NetKitBitStream& in);
    void HandleQuery(const NetKitPacket& packet, NetKitBitStream& in);
    // False (answered with 80) for a wrong password.
    bool CheckPassword(const std::string& given, const std::string& table, const NetKitAddress& from);
    void DropRowsOf(const NetKitAddress& owner);
    Row* FindRow(const std::string& table, uint32_t id);
    void AfterRegistration(const NetKitAddress& host);

    MasterServerSettings m_Settings;
    std::map<std::string, std::vector<Row>> m_Tables;
    uint32_t m_NextRowID = 1;
};
