using System;
using System.Runtime.InteropServices;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNetworkTests
{
    // Players, view IDs and message information: equality, hashes, text
    // forms and the unassigned values, the view IDs' through the engine.
    public class NetworkValueTypeTests
    {
        [Test]
        public static void PlayersCompareHashAndPrintByTheirIndex()
        {
            NetworkPlayer none = NetworkPlayer.unassigned;
            Assert.AreEqual("-1", none.ToString(), "unassigned prints -1");
            Assert.AreEqual(-1, none.GetHashCode(), "and hashes as its index");
            NetworkPlayer a = NetworkScene.Player(3), b = NetworkScene.Player(3), c = NetworkScene.Player(4);
            Assert.IsTrue(a == b && !(a != b) && a.Equals(b) && a.Equals((object)b), "one index: equal");
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode(), "one index: one hash");
            Assert.IsTrue(a != c && !a.Equals(c), "another index: not equal");
            object boxedPlayer = NetworkScene.Player(0);
            object boxedView = NetworkScene.ViewID(0, 0, 0);
            Assert.IsFalse(boxedPlayer.Equals(boxedView), "a boxed player is not a boxed view ID");
            Assert.IsFalse(boxedView.Equals(boxedPlayer), "nor the other way");
            Assert.IsFalse(a.Equals(null), "nor null");
            Assert.AreEqual(4, Marshal.SizeOf(typeof(NetworkPlayer)), "a player is its 4-byte index");
        }

        [Test]
        public static void APlayerMadeFromAnAddressIsUnassignedAndLogsWhy()
        {
            NetworkPlayer made = new NetworkPlayer();
            string[] entries = NativeFixtures.CaptureLog(() => made = new NetworkPlayer("127.0.0.1", 1));
            Assert.AreEqual(NetworkPlayer.unassigned, made, "not the server (0): nobody");
            Assert.AreEqual(1, entries.Length, "one error");
            NetworkScene.Logged(entries, "cannot be made from an address", "the error");
        }

        [Test]
        public static void ViewIDsCompareAndPrintThroughTheEngine()
        {
            NetworkViewID unassigned = NetworkViewID.unassigned;
            Assert.IsTrue(unassigned == NetworkScene.ViewID(0, 0, 0), "unassigned is all zero");
            Assert.IsTrue(unassigned.Equals((object)NetworkScene.ViewID(0, 0, 0)), "also boxed");
            Assert.IsTrue(unassigned != NetworkScene.ViewID(0, 0, 1), "kind 1 differs");
            Assert.IsFalse(unassigned.Equals(null), "null is no view ID");

            string[] cases = {
                "5 2 1", "SceneID: 5 Level Prefix: 2",
                "7 9 0", "AllocatedID: 7",
                "7 0 3", "AllocatedID: 7",
                "4294967295 1 1", "SceneID: 4294967295 Level Prefix: 1",
            };
            for (int i = 0; i < cases.Length; i += 2)
            {
                string[] f = cases[i].Split(' ');
                NetworkViewID id = NetworkScene.ViewID(uint.Parse(f[1]), uint.Parse(f[0]), uint.Parse(f[2]));
                Assert.AreEqual(cases[i + 1], id.ToString(), "id, prefix, kind " + cases[i]);
                Assert.AreEqual((int)(uint.Parse(f[1]) ^ uint.Parse(f[0]) ^ uint.Parse(f[2])), id.GetHashCode(),
                                "hash of " + cases[i]);
            }
            Assert.IsTrue(NetworkScene.ViewID(1, 2, 1).GetHashCode() != NetworkScene.ViewID(1, 2, 0).GetHashCode(),
                          "the kind changes the hash");
            Assert.AreEqual(12, Marshal.SizeOf(typeof(NetworkViewID)), "three 32-bit fields");
            Assert.AreEqual(24, Marshal.SizeOf(typeof(NetworkMessageInfo)), "time, sender, view ID");
        }

        [Test]
        public static void AnUnknownViewIDHasNoOwnerAndIsNotMine()
        {
            NetworkScene.Stop();
            NetworkViewID id = NetworkScene.ViewID(0, 12345, 0);
            Assert.IsFalse(id.isMine, "no peer: not mine");
            Assert.AreEqual(NetworkPlayer.unassigned, id.owner, "and nobody's");
        }

        [Test]
        public static void AMessageWithoutAViewLogsAndHasNone()
        {
            NetworkMessageInfo info = new NetworkMessageInfo();
            NetworkView view = null;
            string[] entries = NativeFixtures.CaptureLog(() => view = info.networkView);
            Assert.IsTrue(view == null, "no view");
            Assert.AreEqual(1, entries.Length, "one error");
            Assert.AreEqual(0.0, info.timestamp, "the stored time");
            Assert.AreEqual(0, info.sender.GetHashCode(), "the stored sender");
        }
    }
}
