using System;
using System.Diagnostics;
using System.Net.Sockets;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineNetworkTests
{
    // Pings over the ping thread, and the master server's host list from
    // orrex-netservices master on 127.0.0.1.
    public class PingAndMasterServerTests
    {
        // Linux lets only the groups of net.ipv4.ping_group_range open an
        // ICMP datagram socket.
        static bool MayPing()
        {
            try
            {
                using (new Socket(AddressFamily.InterNetwork, SocketType.Dgram, ProtocolType.Icmp))
                    return true;
            }
            catch (SocketException)
            {
                return false;
            }
        }

        [Test]
        public static void APingHasNoTimeUntilItIsDone()
        {
            Ping ping = new Ping("127.0.0.1");
            Assert.AreEqual("127.0.0.1", ping.ip, "its address");
            if (!ping.isDone)
                Assert.AreEqual(-1, ping.time, "-1 while it runs");
            Assert.IsTrue(NetworkScene.PlayUntil(() => ping.isDone), "it ends");
            if (MayPing())
                Assert.IsTrue(ping.time >= 0, "127.0.0.1 answers (" + ping.time + " ms)");
            else
                Console.WriteLine("skipped: this machine allows no unprivileged ICMP socket, so the ping has no time");

            // Destroyed, or never made: not done, no time, no address.
            typeof(Ping).GetMethod("DestroyPing", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(ping, null);
            typeof(Ping).GetMethod("DestroyPing", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(ping, null);
            Assert.IsFalse(ping.isDone, "a destroyed ping is not done");
            Assert.AreEqual(-1, ping.time, "and has no time");
            Assert.AreEqual("", ping.ip, "nor an address");
            Ping empty = (Ping)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(Ping));
            Assert.IsFalse(empty.isDone, "a ping without a record is not done");
            GC.SuppressFinalize(empty);
        }

        [Test]
        public static void TheHostListIsEmptyBeforeARequestAndHoldsTheRegisteredHostAfter()
        {
            NetworkScene.Stop();
            MasterServer.ClearHostList();
            HostData[] none = MasterServer.PollHostList();
            Assert.IsTrue(none != null && none.Length == 0, "an empty array before any request");

            Process master = NetworkScene.Start("ORREX_NETSERVICES", "master --port 0 --lifetime 60");
            try
            {
                string first = master.StandardOutput.ReadLine();
                Assert.IsTrue(first != null && first.StartsWith("listening on 127.0.0.1:"), "the master listens: " + first);
                MasterServer.ipAddress = "127.0.0.1";
                MasterServer.port = int.Parse(first.Substring("listening on 127.0.0.1:".Length));
                NetworkMessages messages = (NetworkMessages)new GameObject("MasterMessages").AddComponent(typeof(NetworkMessages));
                int port = NetworkScene.StartServer(4);
                MasterServer.RegisterHost("OrrexNetworkTests", "Managed host", "from a script");
                Assert.IsTrue(NetworkScene.PlayUntil(() => messages.Has("OnMasterServerEvent RegistrationSucceeded")),
                              "registered: " + String.Join(", ", messages.received.ToArray()));
                MasterServer.RequestHostList("OrrexNetworkTests");
                Assert.IsTrue(NetworkScene.PlayUntil(() => messages.Has("OnMasterServerEvent HostListReceived")),
                              "listed: " + String.Join(", ", messages.received.ToArray()));

                HostData[] hosts = MasterServer.PollHostList();
                Assert.AreEqual(1, hosts.Length, "one host");
                HostData host = hosts[0];
                Assert.IsFalse(host.useNat, "no NAT");
                Assert.AreEqual("OrrexNetworkTests", host.gameType, "its game type");
                Assert.AreEqual("Managed host", host.gameName, "its name");
                Assert.AreEqual(1, host.connectedPlayers, "itself, not dedicated");
                Assert.AreEqual(5, host.playerLimit, "four and itself");
                Assert.IsTrue(host.ip != null && host.ip.Length >= 1, "its addresses");
                Assert.AreEqual(port, host.port, "its port");
                Assert.IsFalse(host.passwordProtected, "no password");
                Assert.AreEqual("from a script", host.comment, "its comment");
                Assert.AreEqual(Network.player.guid, host.guid, "its GUID");
                Assert.IsFalse(Object.ReferenceEquals(host, MasterServer.PollHostList()[0]), "each poll makes new objects");
                MasterServer.ClearHostList();
                Assert.AreEqual(0, MasterServer.PollHostList().Length, "cleared");
                Object.Destroy(messages.gameObject);
            }
            finally
            {
                NetworkScene.Stop();
                master.Kill();
                NetworkScene.End(master);
            }
        }
    }
}
