using System;
using System.Diagnostics;
using System.IO;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineNetworkTests
{
    // This process as the server of a real partner: a player process over
    // the NetworkChecks Session bundle as its client, on 127.0.0.1. The
    // server's script greets it with a remote call and writes its state;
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
    }
}
