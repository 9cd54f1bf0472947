/*
 * Turns database requests into messages on the attached peer: each public method serializes its
 * request into a fresh stream and hands it to one private sender, which answers false when no peer
 * is attached.
 */
#include "Platform/netkit/NetKitDatabase.h"

#include "Platform/netkit/NetKitPeer.h"

bool LightweightDatabaseClient::Send(const NetKitBitStream& stream, const NetKitAddress& server, bool broadcast)
{
    if (m_Peer == nullptr)
        return false;
    // With broadcast set, the peer skips the link at server, sends to the others, and answers true
    // even if nothing went out.
    return m_Peer->Send(stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, server, broadcast);
}

bool LightweightDatabaseClient::UpdateRow(const NetKitUpdateRowRequest& request, const NetKitAddress& server,
    bool broadcast)
{
    NetKitBitStream stream;
    WriteUpdateRowRequest(stream, request);
    return Send(stream, server, broadcast);
}

bool LightweightDatabaseClient::RemoveRow(const NetKitRemoveRowRequest& request, const NetKitAddress& server,
    bool broadcast)
{
    NetKitBitStream stream;
    WriteRemoveRowRequest(stream, request);
    return Send(stream, server, broadcast);
}

bool LightweightDatabaseClient::QueryTable(const NetKitQueryRequest& request, const NetKitAddress& server,
    bool broadcast)
{
    NetKitBitStream stream;
    WriteQueryRequest(stream, request);
    return Send(stream, server, broadcast);
}
