using System;
using System.Diagnostics;
using System.IO;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineNetworkTests
{
    // This process with a real partner on 127.0.0.1: a player process over
    // the NetworkChecks Session bundle as its client, then as its server.
    // The server's script greets with a remote call and writes its state;
    // the client answers and leaves.
    public class NetworkPartnerTests
    {
        static string Sandbox()
        {
            string folder = Path.Combine(Path.GetTempPath(), "orrex-network-partner-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            return folder;
        }

        [Test]
        public static void AClientPlayerIsGreetedAnswersGetsTheStateAndLeaves()
        {
            NetworkScene.Stop();
            NetworkView view;
            GameObject gameObject = NetworkScene.WithView("Host", out view);
            SessionHost host = (SessionHost)gameObject.AddComponent(typeof(SessionHost));
            NetworkMessages messages = (NetworkMessages)gameObject.AddComponent(typeof(NetworkMessages));
            view.viewID = NetworkScene.ViewID(0, 1, 1);
            view.observed = host;
            view.stateSynchronization = NetworkStateSynchronization.ReliableDeltaCompressed;
            int port = NetworkScene.StartServer(4);

            string sandbox = Sandbox();
            Process client = NetworkScene.Start("ORREX_PLAYER",
                "--bundle " + Environment.GetEnvironmentVariable("ORREX_NETWORK_SESSION_BUNDLE") + " --frames 1800",
                "ORREX_CHECK_ROLE", "client", "ORREX_CHECK_PORT", port.ToString(), "XDG_DATA_HOME", sandbox);
            string output;
            try
            {
                Assert.IsTrue(NetworkScene.PlayUntil(() => messages.Has("OnPlayerConnected 1")),
                              "the client connects: " + String.Join(", ", messages.received.ToArray()));
                Assert.AreEqual(1, Network.connections.Length, "one player");
                Assert.AreEqual(1, Network.connections[0].GetHashCode(), "player 1");
                Assert.AreEqual("127.0.0.1", Network.connections[0].ipAddress, "from 127.0.0.1");
                Assert.IsTrue(Network.connections[0].port > 0, "from its port");
                Assert.IsTrue(Network.connections[0].guid.Length > 0, "with its GUID");
                Network.maxConnections = -1;
                Assert.AreEqual(1, Network.maxConnections, "-1: the one connected now");

                Assert.IsTrue(NetworkScene.PlayUntil(() => host.seen.Contains("Reply thanks from 1 view " + view.viewID)),
                              "the client answers the greeting: " + String.Join(", ", host.seen.ToArray()));
                Assert.IsTrue(NetworkScene.PlayUntil(() => messages.Has("OnPlayerDisconnected 1")),
                              "and leaves once it has the state: " + String.Join(", ", messages.received.ToArray()));
                Assert.AreEqual(0, Network.connections.Length, "no players left");
                // It has quit: its output ends.
                output = client.StandardOutput.ReadToEnd();
            }
            finally
            {
                NetworkScene.End(client);
            }
            Assert.IsTrue(output.Contains("NetCheck: Greet hello 42 from 0"), "the greeting's arguments arrived:\n" + output);
            Assert.IsTrue(output.Contains("NetCheck: state 7 from 0"), "and the counter:\n" + output);
            Directory.Delete(sandbox, true);

            bool wrote = false;
            foreach (string entry in host.seen)
                wrote |= entry.StartsWith("Serialize writing from ");
            Assert.IsTrue(wrote, "the server's script wrote its state: " + String.Join(", ", host.seen.ToArray()));
            Assert.AreEqual(1, host.flagWritten, "a flag of 5 written comes back as 1");

            // The stream lives only for its callback.
            BitStream kept = SessionHost.kept;
            int value = 1;
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => kept.Serialize(ref value)).Message, "a kept stream");
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => { bool w = kept.isWriting; }).Message, "its direction");
            Network.maxConnections = 4;
            Object.Destroy(gameObject);
            NetworkScene.Stop();
        }

        [Test]
        public static void AsAClientThisProcessIsGreetedReadsTheStateAndLeaves()
        {
            NetworkScene.Stop();
            NetworkView view;
            GameObject gameObject = NetworkScene.WithView("Guest", out view);
            SessionGuest guest = (SessionGuest)gameObject.AddComponent(typeof(SessionGuest));
            NetworkMessages messages = (NetworkMessages)gameObject.AddComponent(typeof(NetworkMessages));
            view.viewID = NetworkScene.ViewID(0, 1, 1);
            view.observed = guest;

            // A port the system gave a moment ago; another taker fails the
            // server's start (-2), and another port is tried.
            string sandbox = Sandbox();
            Process server = null;
            int port = 0;
            for (int attempt = 0; attempt < 3 && server == null; attempt++)
            {
                using (NetworkScene.HoldPort(out port))
                {
                }
                server = NetworkScene.Start("ORREX_PLAYER",
                    "--bundle " + Environment.GetEnvironmentVariable("ORREX_NETWORK_SESSION_BUNDLE") + " --frames 1800",
                    "ORREX_CHECK_ROLE", "server", "ORREX_CHECK_PORT", port.ToString(), "XDG_DATA_HOME", sandbox);
                string line;
                while ((line = server.StandardOutput.ReadLine()) != null && !line.StartsWith("NetCheck: server "))
                {
                }
                if (line != "NetCheck: server 0")
                {
                    NetworkScene.End(server);
                    server = null;
                }
            }
            Assert.IsTrue(server != null, "a server player starts");
            try
            {
                Assert.AreEqual(NetworkConnectionError.NoError, Network.Connect("127.0.0.1", port), "connecting");
                Assert.IsTrue(NetworkScene.PlayUntil(() => messages.Has("OnConnectedToServer as 1")),
                              "connected as player 1: " + String.Join(", ", messages.received.ToArray()));
                Assert.IsTrue(Network.isClient && Network.peerType == NetworkPeerType.Client, "a client");
                Assert.AreEqual(1, Network.connections.Length, "its one connection");
                Assert.AreEqual(0, Network.connections[0].GetHashCode(), "is the server");
                Assert.AreEqual(port, Network.connections[0].port, "at its port");
                Assert.AreEqual("127.0.0.1", Network.player.externalIP, "seen from outside at 127.0.0.1");
                Assert.AreEqual(Network.player.port, Network.player.externalPort, "at its own port");
                Assert.IsTrue(NetworkScene.PlayUntil(() => guest.seen.Contains("Greet hello 42 from 0 view " + view.viewID)
                                                           && guest.seen.Contains("state 7 reading from 0")),
                              "greeted and given the counter: " + String.Join(", ", guest.seen.ToArray()));
                Assert.IsTrue(Network.GetLastPing(Network.connections[0]) >= -1, "the server's ping, or none yet");
                Network.Disconnect();
                Assert.IsTrue(messages.Has("OnDisconnectedFromServer Disconnected"),
                              "told at once: " + String.Join(", ", messages.received.ToArray()));
                Assert.IsTrue(server.WaitForExit(NetworkScene.DeadlineMS), "the server quits once its player left");
                string output = server.StandardOutput.ReadToEnd();
                Assert.IsTrue(output.Contains("NetCheck: Reply thanks from 1"), "the answer arrived:\n" + output);
            }
            finally
            {
                NetworkScene.End(server);
            }
            Directory.Delete(sandbox, true);
            Object.Destroy(gameObject);
            NetworkScene.Stop();
        }

        [Test]
        public static void ARefusedLinkEndsInOnFailedToConnectWithTheReason()
        {
            NetworkScene.Stop();
            NetworkMessages messages = (NetworkMessages)new GameObject("Refused").AddComponent(typeof(NetworkMessages));
            Process banning = NetworkScene.Start("ORREX_NETSERVICES", "master --port 0 --lifetime 60 --ban");
            try
            {
                string first = banning.StandardOutput.ReadLine();
                Assert.IsTrue(first != null && first.StartsWith("listening on 127.0.0.1:"), "it listens: " + first);
                int port = int.Parse(first.Substring("listening on 127.0.0.1:".Length));
                Assert.AreEqual(NetworkConnectionError.NoError, Network.Connect("127.0.0.1", port), "the attempt starts");
                Assert.IsTrue(NetworkScene.PlayUntil(() => messages.Has("OnFailedToConnect ConnectionBanned")),
                              "refused as banned: " + String.Join(", ", messages.received.ToArray()));
                Assert.AreEqual(NetworkPeerType.Disconnected, Network.peerType, "and not connected");
            }
            finally
            {
                banning.Kill();
                NetworkScene.End(banning);
            }
            Object.Destroy(messages.gameObject);
            NetworkScene.Stop();
        }
    }
}
