using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineSceneTests
{
    public class RandomTests
    {
        private static string Draws()
        {
            Vector2 circle = Random.insideUnitCircle;
            return Random.value + " " + Random.Range(-3f, 8f) + " " + Random.Range(0, 1000) + " " + circle.x + " " + circle.y;
        }

        [Test]
        public static void TheSameSeedRepeatsTheSequenceAndTheAliasesMatchTheRanges()
        {
            Random.seed = 42;
            Assert.AreEqual(42, Random.seed);
            string first = Draws();
            Assert.IsFalse(Random.seed == 42, "a draw moves the state");
            Random.seed = 42;
            Assert.AreEqual(first, Draws());

            Random.seed = 7;
            float range = Random.Range(1f, 2f);
            int integer = Random.Range(0, 50);
            Random.seed = 7;
            Assert.AreEqual(range, Random.RandomRange(1f, 2f));
            Assert.AreEqual(integer, Random.RandomRange(0, 50));
        }

        [Test]
        public static void IntegerRangesExcludeTheirMaximum()
        {
            Random.seed = 3;
            bool sawTen = false;
            for (int i = 0; i < 2000; i++)
            {
                int up = Random.Range(0, 10);
                Assert.IsTrue(up >= 0 && up < 10, "0..10 gave " + up);
                int down = Random.Range(10, 0);
                Assert.IsTrue(down > 0 && down <= 10, "10..0 gave " + down);
                sawTen |= down == 10;
            }
            Assert.IsTrue(sawTen, "10..0 can give 10");
            Assert.AreEqual(5, Random.Range(5, 5));
            Assert.AreEqual(2f, Random.Range(2f, 2f));
            Quaternion q = Random.rotation;
            Assert.IsTrue(q.w >= 0f, "w " + q.w);
            Assert.IsTrue(Random.onUnitSphere.magnitude > 0.999f && Random.insideUnitSphere.magnitude <= 1.0001f, "the spheres");
        }
    }
}
