#pragma once
// ReachabilityTester: the connection test against a connection tester, on a
// kit peer of its own. A NAT test asks the tester for the translator's type;
// a public-address test (a device with a public address and a running
// server) asks the tester to connect back to the main peer's port. Results
// are the script's connection-test values below. Main thread only; created
// by the network manager on first use and owned by it.

#include "Platform/netkit/NetKitNatTypeDetection.h"
#include "Platform/netkit/NetKitPeer.h"

#include <cstdint>
#include <memory>

enum ConnectionTestResult
{
    kConnectionTestError = -2,
    kConnectionTestUndetermined = -1,
    kConnectionTestReachable = 2,
    kConnectionTestPublicNotConnectable = 3,
    kConnectionTestPublicNoServer = 4,
    kConnectionTestNatType3 = 5,
    kConnectionTestNatType4 = 6,
    kConnectionTestNatType1 = 7,
    kConnectionTestNatType2 = 8,
};

class ReachabilityTester
{
public:
    typedef int64_t (*SecondsFunction)();

    ReachabilityTester(const NetKitAddress& tester, const NetKitPeerSettings& settings, SecondsFunction seconds);
    ~ReachabilityTester();

    // The start step; returns the result to store.
    int Start(bool natTest, bool isServer, uint16_t mainPort);
    // Every frame; returns the result to store.
    int Poll(uint16_t mainPort);
    // Points the tester elsewhere: result -1, the peer shut down.
    void SetAddress(const NetKitAddress& tester);
    const NetKitAddress& GetAddress() const { return m_Address; }
    // The tester connected back to the main peer.
    void ReportConnectedBack();
    int GetStatus() const { return m_Status; }

private:
    enum TestKind
    {
        kNoTest = 0,
        kNatTest = 1,
        kPublicAddressTest = 2,
    };

    int Finish(int result);
    bool ConnectToTester();
    void HandlePacket(const NetKitPacket& packet, uint16_t mainPort);

    int m_Status = kConnectionTestUndetermined;
    int m_TestKind = kNoTest;
    std::unique_ptr<NetKitPeer> m_Peer;
    NatTypeDetectionClient m_Detection;
    NetKitAddress m_Address;
    int64_t m_StartTime = 0;
    SecondsFunction m_Seconds;
};
