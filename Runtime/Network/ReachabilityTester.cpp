/*
 * Runs one connection test at a time as a small state machine over m_TestKind and m_Status. Start
 * brings up the peer and begins connecting to the tester; Poll then feeds received packets to
 * HandlePacket, which sends the actual request once the connection stands and calls Finish on a
 * final answer. A successful connect-back is noticed elsewhere and comes in through
 * ReportConnectedBack. Time is taken from m_Seconds, and m_StartTime serves both the test limit
 * and the pause after an error.
 */
#include "Runtime/Network/ReachabilityTester.h"

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// A test started at second 100 times out in Poll at 161, the first whole second past the limit of
// 60. Start accepts a new test from that same second, as 161 - 100 is no longer below 61.
const int64_t kErrorHoldSeconds = 61;
const int64_t kTestLimitSeconds = 60;
const uint8_t kConnectBackRequest = 253;
const uint8_t kCannotConnectBack = 254;
const uint32_t kShutdownMS = 200;

void Info(const std::string& text)
{
    if (NetworkManager* network = GetNetworkManagerPtr())
        network->NetInfo(text);
}
} // namespace

ReachabilityTester::ReachabilityTester(const NetKitAddress& tester, const NetKitPeerSettings& settings,
    SecondsFunction seconds)
    : m_Peer(new NetKitPeer(settings)), m_Address(tester), m_Seconds(seconds)
{
    m_Peer->AttachPlugin(&m_Detection);
}

ReachabilityTester::~ReachabilityTester()
{
    // Shut down here, while the attached m_Detection still exists: members are destroyed in
    // reverse order, so it goes before m_Peer.
    m_Peer->Shutdown(0);
}

void ReachabilityTester::SetAddress(const NetKitAddress& tester)
{
    m_Address = tester;
    // Dropping the old result also lifts the pause after an error, so the new tester can be tried
    // at once.
    m_Status = kConnectionTestUndetermined;
    m_TestKind = kNoTest;
    m_Peer->Shutdown(kShutdownMS);
}

// With no test left, Poll returns this status without reading further packets.
void ReachabilityTester::ReportConnectedBack()
{
    m_Status = kConnectionTestReachable;
    m_TestKind = kNoTest;
}

// Clearing m_TestKind is what ends the receive loop in Poll.
int ReachabilityTester::Finish(int result)
{
    m_Status = result;
    m_TestKind = kNoTest;
    m_Peer->Shutdown(kShutdownMS);
    return result;
}

// True means connected or connecting. The outcome of a new attempt arrives later as a packet in
// HandlePacket.
bool ReachabilityTester::ConnectToTester()
{
    if (m_Peer->IsConnected(m_Address))
        return true;
    Info(FormatString("Connecting to connection tester at %s", NetKitAddressToString(m_Address).c_str()));
    std::string host = NetKitAddressToString(m_Address, false);
    // The address without its port goes in as host, and an ip of 0 fails before an attempt is
    // made.
    return m_Address.ip != 0 && m_Peer->Connect(host.c_str(), m_Address.port, std::string(), 12, 500);
}

int ReachabilityTester::Start(bool natTest, bool isServer, uint16_t mainPort)
{
    (void)mainPort;
    int64_t now = m_Seconds();
    if (m_Status == kConnectionTestError)
    {
        if (now - m_StartTime < kErrorHoldSeconds)
            return m_Status;
        m_Status = kConnectionTestUndetermined;
    }
    // A running test is not restarted, so calling Start again is harmless and leaves its time
    // limit alone.
    if (m_TestKind != kNoTest)
        return kConnectionTestUndetermined;
    if (!m_Peer->IsActive() && !m_Peer->Startup(2, 0))
    {
        ErrorString("Failed to initialize network connection before NAT test.");
        return m_Status = kConnectionTestError;
    }
    // Set before connecting, so that a failed connect is also held for the full pause.
    m_StartTime = now;
    // Without a public address the NAT test runs even when natTest is false.
    if (!HavePublicAddress() || natTest)
    {
        if (!ConnectToTester())
        {
            ErrorString("Failed to connect to connection tester during NAT test.");
            return m_Status = kConnectionTestError;
        }
        m_Status = kConnectionTestUndetermined;
        m_TestKind = kNatTest;
        return kConnectionTestUndetermined;
    }
    Info("Starting public address connection test.");
    // With no server there is nothing to connect back to, so the result is known without asking
    // the tester.
    if (!isServer)
    {
        m_Status = kConnectionTestPublicNoServer;
        m_Peer->Shutdown(kShutdownMS);
        return m_Status;
    }
    if (!ConnectToTester())
    {
        ErrorString("Failed to connect the connection tester.");
        return m_Status = kConnectionTestError;
    }
    m_Status = kConnectionTestUndetermined;
    m_TestKind = kPublicAddressTest;
    return kConnectionTestUndetermined;
}

int ReachabilityTester::Poll(uint16_t mainPort)
{
    if (m_TestKind != kNoTest && m_Seconds() - m_StartTime > kTestLimitSeconds)
    {
        LogString("Timeout during connection test");
        m_TestKind = kNoTest;
        return m_Status = kConnectionTestError;
    }
    if (!m_Peer->IsActive() || m_TestKind == kNoTest)
        return m_Status;
    NetKitPacket packet;
    // Both conditions are checked again for each packet, because HandlePacket may finish the test
    // and shut the peer down.
    while (m_TestKind != kNoTest && m_Peer->IsActive() && m_Peer->Receive(packet))
        HandlePacket(packet, mainPort);
    return m_Status;
}

void ReachabilityTester::HandlePacket(const NetKitPacket& packet, uint16_t mainPort)
{
    if (packet.data.empty())
        return;
    std::string from = NetKitAddressToString(packet.sender);
    // Only the tester speaks on this peer.
    if (packet.sender != m_Address)
    {
        Info(FormatString("Received invalid message type %d from connection tester at %s", packet.data[0], from.c_str()));
        return;
    }
    switch (packet.data[0])
    {
    case kNetKitAlreadyConnected:
        // An existing connection serves as well as a new one, so the request is sent either way.
        Info("Already connected to connection tester, attempting to trigger new test.");
        // fall through
    case kNetKitConnectionRequestAccepted:
        if (m_TestKind == kNatTest)
        {
            LogString("Starting NAT connection test.");
            // The answer comes back through Receive as kNetKitNatTypeDetectionResult.
            m_Detection.DetectNATType(*m_Peer, m_Address);
        }
        else
        {
            NetKitBitStream request;
            request.WriteUInt8(kConnectBackRequest);
            // The port travels as 32 bits, although it is a 16-bit value here.
            request.WriteUInt32(mainPort);
            m_Peer->Send(request, kNetKitHighPriority, kNetKitReliable, 0, m_Address, false);
            LogString(FormatString("Connection Tester requesting test on external IP and port %d", int(mainPort)));
        }
        break;
    case kNetKitConnectionAttemptFailed:
        Info(FormatString("Failed to connect to connection tester at %s", from.c_str()));
        Finish(kConnectionTestError);
        break;
    case kNetKitNoFreeIncomingConnections:
        ErrorString("The connection tester is not accepting new connections, test finished.");
        Finish(kConnectionTestError);
        break;
    case kNetKitDisconnectionNotification:
        Info("Disconnected from connection tester.");
        Finish(kConnectionTestError);
        break;
    case kNetKitConnectionLost:
        ErrorString("Lost connection to connection tester.");
        Finish(kConnectionTestError);
        break;
    case kNetKitConnectionBanned:
        Info("The connection tester has banned this connection.");
        Finish(kConnectionTestError);
        break;
    case kNetKitNatTypeDetectionResult:
    {
        // Indexed by the type byte in the packet. The result values do not follow that order: type
        // 1 gives 7, while type 3 gives 5.
        static const int kByType[] = { kConnectionTestReachable, kConnectionTestNatType1, kConnectionTestNatType2,
            kConnectionTestNatType3, kConnectionTestNatType4 };
        // A packet without a type byte becomes 0xFF, which fails the range check below and ends
        // the test as an error.
        uint8_t type = packet.data.size() > 1 ? packet.data[1] : 0xFF;
        int result = kConnectionTestError;
        if (type < 5)
            result = kByType[type];
        else
            ErrorString("Connection Tester returned invalid NAT type.");
        Finish(result);
        break;
    }
    case kCannotConnectBack:
        Finish(kConnectionTestPublicNotConnectable);
        break;
    default:
        Info(FormatString("Received invalid message type %d from connection tester at %s", packet.data[0], from.c_str()));
        break;
    }
}
