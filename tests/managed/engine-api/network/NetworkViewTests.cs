using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineNetworkTests
{
    // A network view's members from scripts: its ID, observed component,
    // mode, group and scope, the lookup by ID, and a destroyed view.
    public class NetworkViewTests
    {
        [Test]
        public static void MembersReadBackAndGroupsOutOfRangeAreRefused()
        {
            NetworkScene.Stop();
            NetworkView view;
            GameObject gameObject = NetworkScene.WithView("Members", out view);
            Assert.IsTrue(view.observed == gameObject.transform, "a new view observes its Transform");
            Assert.IsTrue(gameObject.networkView == view, "the game object's getter finds it");
            view.observed = null;
            Assert.IsTrue(view.observed == null, "null clears it");
            view.observed = gameObject.transform;
            Assert.AreEqual(NetworkStateSynchronization.ReliableDeltaCompressed, view.stateSynchronization, "mode 1 by default");
            view.stateSynchronization = NetworkStateSynchronization.Unreliable;
            Assert.AreEqual(NetworkStateSynchronization.Unreliable, view.stateSynchronization, "the mode is stored");
            NetworkViewID scene = NetworkScene.ViewID(0, 77, 1);
            view.viewID = scene;
            Assert.IsTrue(view.viewID == scene, "the ID is stored");
            Assert.IsTrue(NetworkView.Find(scene) == view, "and found by it");

            view.group = 5;
            foreach (int bad in new int[] { 32, -1 })
            {
                string[] entries = NativeFixtures.CaptureLog(() => view.group = bad);
                NetworkScene.Logged(entries, "Groups must be between 0 and 31.", "group " + bad);
                Assert.AreEqual(5, view.group, "group " + bad + " keeps 5");
            }
            view.group = 31;
            Assert.AreEqual(31, view.group, "31 is the last group");
            Object.Destroy(gameObject);
            NativeFixtures.PlayFrames(1);
        }

        [Test]
        public static void ScopeOfAStrangerAndAnUnknownIDAreRefusedWithTheirLines()
        {
            NetworkScene.StartServer(4);
            NetworkView view;
            GameObject gameObject = NetworkScene.WithView("Scope", out view);
            view.viewID = Network.AllocateViewID();
            Assert.IsTrue(view.isMine, "an ID the server allocated is its own");
            Assert.AreEqual(Network.player, view.owner, "owned by player 0");
            bool result = true;
            string[] entries = NativeFixtures.CaptureLog(() => result = view.SetScope(NetworkScene.Player(3), false));
            Assert.IsFalse(result, "player 3 is not connected");
            NetworkScene.Logged(entries, "Player index 3 not found when setting scope in network view " + view.viewID, "its line");

            NetworkView found = view;
            NetworkViewID unknown = NetworkScene.ViewID(0, 4000, 1);
            string[] lookup = NativeFixtures.CaptureLog(() => found = NetworkView.Find(unknown));
            Assert.IsTrue(found == null, "no view has the ID");
            NetworkScene.Logged(lookup, "View ID " + unknown + " not found during lookup", "the manager's line");
            Object.Destroy(gameObject);
            NetworkScene.Stop();
        }

        [Test]
        public static void ADestroyedViewRaisesTheMissingObjectFailure()
        {
            NetworkView view;
            GameObject gameObject = NetworkScene.WithView("Destroyed", out view);
            Object.DestroyImmediate(gameObject);
            Action[] calls = {
                () => view.RPC("Mark", RPCMode.All),
                () => view.RPC("Mark", NetworkScene.Player(1)),
                () => view.group = 1,
                () => { int g = view.group; },
                () => view.SetScope(NetworkScene.Player(0), true),
                () => { NetworkViewID id = view.viewID; },
                () => view.viewID = NetworkViewID.unassigned,
                () => view.observed = null,
                () => { NetworkStateSynchronization s = view.stateSynchronization; },
            };
            for (int i = 0; i < calls.Length; i++)
            {
                NullReferenceException raised = Assert.Throws<NullReferenceException>(calls[i]);
                Assert.AreEqual("", raised.Message, "call " + i + ": the empty message");
            }
        }
    }
}
