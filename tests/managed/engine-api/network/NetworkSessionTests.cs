using System;
using System.Net.Sockets;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineNetworkTests
{
    // One peer: starting and its failures, connecting and its failures,
    // players not connected, buffered calls and their removal, network
    // destruction and instantiation of what is no prefab.
    public class NetworkSessionTests
    {
        [Test]
        public static void AnEmptyAddressListIsRefusedWithoutConnecting()
        {
            NetworkScene.Stop();
            string[] entries = NativeFixtures.CaptureLog(() =>
            {
                Assert.AreEqual(NetworkConnectionError.EmptyConnectTarget, Network.Connect(new string[0], 25000), "an empty list");
                Assert.AreEqual(NetworkConnectionError.EmptyConnectTarget, Network.Connect((string[])null, 25000, "pw"), "a null list");
            });
            Assert.AreEqual(NetworkPeerType.Disconnected, Network.peerType, "nothing connects");
            Assert.AreEqual(2, NetworkScene.Count(entries, "Empty host IP list given in Connect"), "both refused");
        }

        [Test]
        public static void ABusyPortFailsTheStartAndAServerRefusesSecurityAfterwards()
        {
            NetworkScene.Stop();
            int port;
            using (UdpClient holder = NetworkScene.HoldPort(out port))
            {
                NetworkConnectionError result = NetworkConnectionError.NoError;
                string[] failed = NativeFixtures.CaptureLog(() => result = Network.InitializeServer(4, port, false));
                Assert.AreEqual(NetworkConnectionError.CreateSocketOrThreadFailure, result, "the port is held");
                NetworkScene.Logged(failed, "Failed to initialize network interface. Is the listen port already in use?", "why");
                Assert.AreEqual(NetworkPeerType.Disconnected, Network.peerType, "no server");
                Assert.AreEqual(NetworkConnectionError.CreateSocketOrThreadFailure, Network.InitializeServer(4, port),
                                "the short form too");
            }

            NetworkMessages messages = (NetworkMessages)new GameObject("ServerMessages").AddComponent(typeof(NetworkMessages));
            int listening = NetworkScene.StartServer(4);
            Assert.IsTrue(Network.isServer && !Network.isClient, "a server");
            Assert.AreEqual(NetworkPeerType.Server, Network.peerType, "its peer type");
            Assert.AreEqual(0, Network.player.GetHashCode(), "the server is player 0");
            Assert.AreEqual(listening, Network.player.port, "its own port, from the peer");
            Assert.AreEqual(0, Network.connections.Length, "no players yet");
            Assert.IsTrue(Network.time >= 0.0, "network time runs");
            Assert.IsTrue(Network.player.guid.Length > 0, "its own GUID");
            Assert.IsTrue(NetworkScene.PlayUntil(() => messages.Has("OnServerInitialized 0")), "OnServerInitialized with player 0");
            string[] refused = NativeFixtures.CaptureLog(() => Network.InitializeSecurity());
            NetworkScene.Logged(refused, "You may not be connected when initializing security layer.", "security while running");
            Network.maxConnections = -1;
            Assert.AreEqual(0, Network.maxConnections, "-1: the players connected now");
            Object.Destroy(messages.gameObject);
            NetworkScene.Stop();
        }

        [Test]
        public static void PlayersThatAreNotConnectedAreRefusedByName()
        {
            NetworkScene.StartServer(4);
            NetworkPlayer stranger = NetworkScene.Player(5);
            string[] entries = NativeFixtures.CaptureLog(() =>
            {
                Network.CloseConnection(stranger, true);
                Network.SetSendingEnabled(stranger, 1, false);
                Network.SetReceivingEnabled(stranger, 1, false);
                Network.SetSendingEnabled(40, false);
            });
            NetworkScene.Logged(entries, "Couldn't close connection because the player is not connected.", "close");
            NetworkScene.Logged(entries, "SetSendingEnabled failed because the player is not connected.", "sending");
            NetworkScene.Logged(entries, "SetReceivingEnabled failed because the player is not connected.", "receiving");
            Assert.AreEqual(3, entries.Length, "and nothing for group 40, which changes nothing");
            Assert.AreEqual("", stranger.ipAddress, "a stranger has no address");
            Assert.AreEqual(0, stranger.port, "nor a port");
            Assert.AreEqual(-1, Network.GetLastPing(stranger), "nor a ping");
            Assert.AreEqual(-1, Network.GetAveragePing(stranger), "nor an average");
            NetworkScene.Stop();
        }

        [Test]
        public static void RemovalMasksSelectTheBufferedCallsByPlayerViewAndGroup()
        {
            NetworkScene.StartServer(4);
            Network.logLevel = NetworkLogLevel.Informational;
            NetworkView[] views = new NetworkView[3];
            for (int group = 0; group < 3; group++)
            {
                NetworkScene.WithView("Buffered" + group, out views[group]);
                views[group].gameObject.AddComponent(typeof(BufferedCaller));
                views[group].viewID = Network.AllocateViewID();
                views[group].group = group;
            }
            Func<Action, string[]> removed = (remove) =>
            {
                foreach (NetworkView view in views)
                    view.RPC("Mark", RPCMode.AllBuffered, view.group);
                string[] entries = NativeFixtures.CaptureLog(remove);
                Network.RemoveRPCs(Network.player);
                return entries;
            };
            string[] byGroup = removed(() => Network.RemoveRPCs(Network.player, 33));
            Assert.AreEqual(1, NetworkScene.Count(byGroup, "removed from RPC buffer"), "group 33 is group 1 (mask 2)");
            NetworkScene.Logged(byGroup, "player ID 0 and group 1, removed", "the one in group 1");

            string[] byView = removed(() => Network.RemoveRPCs(views[2].viewID));
            Assert.AreEqual(1, NetworkScene.Count(byView, "removed from RPC buffer"), "one view, every player and group");
            NetworkScene.Logged(byView, "with " + views[2].viewID + ", player ID 0 and group 2", "the view's");

            string[] inGroup = removed(() => Network.RemoveRPCsInGroup(2));
            Assert.AreEqual(1, NetworkScene.Count(inGroup, "removed from RPC buffer"), "mask 4: group 2 of anyone");
            NetworkScene.Logged(inGroup, "group 2, removed", "the one in group 2");

            string[] otherPlayer = removed(() => Network.RemoveRPCs(NetworkScene.Player(3)));
            Assert.AreEqual(0, NetworkScene.Count(otherPlayer, "removed from RPC buffer"), "player 3 made none");

            Assert.AreEqual(12, views[0].GetComponent<BufferedCaller>().calls.Count + views[1].GetComponent<BufferedCaller>().calls.Count
                                + views[2].GetComponent<BufferedCaller>().calls.Count, "each call also ran here (All)");
            Assert.AreEqual("Mark 1 from 0", views[1].GetComponent<BufferedCaller>().calls[0], "with its argument and sender");
            foreach (NetworkView view in views)
                Object.Destroy(view.gameObject);
            NetworkScene.Stop();
        }

        [Test]
        public static void RemoteCallsNeedAConnectionAndTheRPCAttribute()
        {
            NetworkScene.Stop();
            NetworkView view;
            GameObject gameObject = NetworkScene.WithView("Caller", out view);
            BufferedCaller caller = ((BufferedCaller)gameObject.AddComponent(typeof(BufferedCaller)));
            string[] offline = NativeFixtures.CaptureLog(() => view.RPC("Mark", RPCMode.All, 1));
            NetworkScene.Logged(offline, "Can't send RPC function since no connection was started.", "offline");
            NetworkScene.StartServer(4);
            string[] entries = NativeFixtures.CaptureLog(() =>
            {
                view.RPC("NotRemote", RPCMode.All);
                view.RPC("Mark", RPCMode.All, "not a number");
                view.RPC("Mark", RPCMode.All, null);
                view.RPC("Mark", NetworkScene.Player(7), 1);
            });
            NetworkScene.Logged(entries, "does not have the RPC attribute", "a method without [RPC]");
            NetworkScene.Logged(entries, "parameter 0 didn't match the RPC declaration", "a string for an int");
            NetworkScene.Logged(entries, "number of supplied parameters doesn't match", "a null argument array");
            NetworkScene.Logged(entries, "Can't send RPC function because the target is not connected to the server.", "a stranger");
            Assert.AreEqual(0, caller.calls.Count, "none of them ran");
            view.RPC("Mark", RPCMode.All, 2);
            Assert.AreEqual("Mark 2 from 0", caller.calls[0], "a good one runs here at once");
            Object.Destroy(gameObject);
            NetworkScene.Stop();
        }

        [Test]
        public static void ConnectingToAHostChoosesItsGuidOnlyWithNatAndAGuid()
        {
            NetworkScene.Stop();
            int port;
            using (UdpClient silent = NetworkScene.HoldPort(out port))
            {
                Network.logLevel = NetworkLogLevel.Informational;
                HostData host = new HostData();
                host.useNat = true;
                host.guid = "";
                host.ip = new string[] { "127.0.0.1" };
                host.port = port;
                NetworkConnectionError result = NetworkConnectionError.InternalDirectConnectFailed;
                string[] byAddress = NativeFixtures.CaptureLog(() => result = Network.Connect(host));
                Assert.AreEqual(NetworkConnectionError.NoError, result, "by address");
                NetworkScene.Logged(byAddress, "Running as client", "a client link to the address");
                Assert.AreEqual(0, NetworkScene.Count(byAddress, "facilitator"), "no facilitator");
                NetworkScene.Stop();

                host.guid = null;
                Assert.Throws<NullReferenceException>(() => Network.Connect(host, "pw"));
                Assert.AreEqual(NetworkPeerType.Disconnected, Network.peerType, "a null GUID connects nothing");

                string[] notAGuid = NativeFixtures.CaptureLog(() => result = Network.Connect("twelve"));
                Assert.AreEqual(NetworkConnectionError.IncorrectParameters, result, "text that is no GUID");
                NetworkScene.Logged(notAGuid, "'twelve' is not a server GUID", "why");
            }
            NetworkScene.Stop();
        }

        // Null text is empty text and null arrays are empty lists: each call
        // answers, logs at most, and the next one still works. (A ping of
        // nothing is refused on the ping thread, whose line would fall into
        // whichever log capture is open then: no test makes one.)
        [Test]
        public static void NullTextAndArraysAreAnsweredNotFollowed()
        {
            NetworkScene.Stop();
            Func<object>[] calls = {
                () => Network.Connect((string)null, 25000),
                () => Network.Connect((string[])null, 25000),
                () => { HostData host = new HostData(); host.guid = ""; return Network.Connect(host); },
                () => { Network.incomingPassword = null; return Network.incomingPassword; },
                () => { Network.proxyPassword = null; return Network.proxyPassword; },
                () => { MasterServer.RegisterHost(null, null, null); return null; },
                () => { MasterServer.RequestHostList(null); return null; },
            };
            string[] answers = new string[calls.Length];
            string[] entries = NativeFixtures.CaptureLog(() =>
            {
                for (int i = 0; i < calls.Length; i++)
                {
                    answers[i] = "" + calls[i]();
                    Network.Disconnect(0);
                }
            });
            Assert.AreEqual(NetworkConnectionError.IncorrectParameters.ToString(), answers[0], "no host name");
            Assert.AreEqual(NetworkConnectionError.EmptyConnectTarget.ToString(), answers[1], "a null list");
            Assert.AreEqual(NetworkConnectionError.EmptyConnectTarget.ToString(), answers[2], "a host without addresses");
            Assert.AreEqual("", answers[3], "no password");
            Assert.AreEqual("", answers[4], "no proxy password");
            NetworkScene.Logged(entries, "Empty game type given during host registration, aborting", "a registration");
            NetworkScene.Logged(entries, "Empty game type given in QueryHostList(), aborting query.", "a host list request");
            NetworkScene.StartServer(4);
            NetworkScene.Stop();
        }

        [Test]
        public static void DestroyAndInstantiateTakeOnlyWhatTheyCan()
        {
            NetworkScene.StartServer(4);
            GameObject plain = new GameObject("NoView");
            string[] entries = NativeFixtures.CaptureLog(() => Network.Destroy(plain));
            NetworkScene.Logged(entries, "|" + plain.GetInstanceID() + "|Couldn't destroy game object because no network view is attached to it.",
                                "an error with the game object as context");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(plain != null, "nothing destroyed");
            Network.Destroy((GameObject)null);

            Assert.Throws<NullReferenceException>(() => Network.Instantiate(null, Vector3.zero, Quaternion.identity, 0));
            GameObject gone = new GameObject("Gone");
            Object.DestroyImmediate(gone);
            Assert.Throws<NullReferenceException>(() => Network.Instantiate(gone, Vector3.zero, Quaternion.identity, 0));
            Object made = plain;
            string[] refused = NativeFixtures.CaptureLog(() => made = Network.Instantiate(plain, Vector3.one, Quaternion.identity, 0));
            Assert.IsTrue(made == null, "no prefab the manager knows: null");
            Assert.IsTrue(refused.Length >= 1, "with the manager's error");
            Object.Destroy(plain);
            NetworkScene.Stop();
        }
    }
}
