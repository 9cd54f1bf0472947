using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNetworkTests
{
    // The network manager's and the master-server client's settings, set
    // and read back; addresses as dotted text, ports as 16 bits.
    public class NetworkSettingsTests
    {
        struct Setting
        {
            public string name;
            public Func<object> get;
            public Action set;
            public object expected;
        }

        static Setting S(string name, Action set, Func<object> get, object expected)
        {
            Setting s;
            s.name = name;
            s.set = set;
            s.get = get;
            s.expected = expected;
            return s;
        }

        [Test]
        public static void SettingsReadBackAsStoredPortsAsSixteenBits()
        {
            NetworkScene.Stop();
            Setting[] settings = {
                S("useProxy", () => Network.useProxy = true, () => Network.useProxy, true),
                S("proxyPort 70000", () => Network.proxyPort = 70000, () => Network.proxyPort, 4464),
                S("proxyIP", () => Network.proxyIP = "127.0.0.2", () => Network.proxyIP, "127.0.0.2"),
                S("proxyPort kept the IP", () => Network.proxyPort = 10746, () => Network.proxyIP, "127.0.0.2"),
                S("proxyPassword", () => Network.proxyPassword = "relay", () => Network.proxyPassword, "relay"),
                S("incomingPassword", () => Network.incomingPassword = "let me in", () => Network.incomingPassword, "let me in"),
                S("minimumAllocatableViewIDs", () => Network.minimumAllocatableViewIDs = 250, () => Network.minimumAllocatableViewIDs, 250),
                S("sendRate", () => Network.sendRate = 33.5f, () => Network.sendRate, 33.5f),
                S("isMessageQueueRunning", () => Network.isMessageQueueRunning = false, () => Network.isMessageQueueRunning, false),
                S("useNat", () => Network.useNat = true, () => Network.useNat, true),
                S("logLevel", () => Network.logLevel = NetworkLogLevel.Full, () => Network.logLevel, NetworkLogLevel.Full),
                S("natFacilitatorIP", () => Network.natFacilitatorIP = "127.0.0.3", () => Network.natFacilitatorIP, "127.0.0.3"),
                S("natFacilitatorPort", () => Network.natFacilitatorPort = 65536 + 50005, () => Network.natFacilitatorPort, 50005),
                S("connectionTesterIP", () => Network.connectionTesterIP = "127.0.0.1", () => Network.connectionTesterIP, "127.0.0.1"),
                S("connectionTesterPort", () => Network.connectionTesterPort = 5000, () => Network.connectionTesterPort, 5000),
                S("connectionTesterPort kept the IP", () => { }, () => Network.connectionTesterIP, "127.0.0.1"),
                S("maxConnections -1 without players", () => Network.maxConnections = -1, () => Network.maxConnections, 0),
                S("maxConnections", () => Network.maxConnections = 12, () => Network.maxConnections, 12),
                S("MasterServer.ipAddress", () => MasterServer.ipAddress = "127.0.0.4", () => MasterServer.ipAddress, "127.0.0.4"),
                S("MasterServer.port 70000", () => MasterServer.port = 70000, () => MasterServer.port, 4464),
                S("MasterServer.ipAddress kept", () => { }, () => MasterServer.ipAddress, "127.0.0.4"),
                S("MasterServer.updateRate", () => MasterServer.updateRate = 3, () => MasterServer.updateRate, 3),
                S("MasterServer.dedicatedServer", () => MasterServer.dedicatedServer = true, () => MasterServer.dedicatedServer, true),
            };
            foreach (Setting s in settings)
            {
                s.set();
                Assert.AreEqual(s.expected, s.get(), s.name);
            }

            // Text that names no address changes nothing and says so.
            string[] entries = NativeFixtures.CaptureLog(() => Network.proxyIP = "");
            Assert.AreEqual("127.0.0.2", Network.proxyIP, "an empty address keeps the proxy's");
            NetworkScene.Logged(entries, "Could not resolve the network address ''", "the refusal");
            Restore();
        }

        static void Restore()
        {
            Network.useProxy = false;
            Network.proxyIP = "127.0.0.1";
            Network.proxyPassword = "";
            Network.incomingPassword = "";
            Network.minimumAllocatableViewIDs = 100;
            Network.sendRate = 15f;
            Network.isMessageQueueRunning = true;
            Network.useNat = false;
            Network.logLevel = NetworkLogLevel.Off;
            Network.maxConnections = 0;
            MasterServer.dedicatedServer = false;
            MasterServer.updateRate = 10;
        }
    }
}
