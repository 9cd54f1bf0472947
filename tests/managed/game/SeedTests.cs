using OrrexEngine;
using OrrexTesting;

namespace GameSeedTests
{
    // Run with --seed 5: the scripts' generator starts as Random.seed = 5 sets it.
    public class SeedTests
    {
        [Test]
        public static void TheFirstValuesAreThoseOfSeedFive()
        {
            var first = new float[8];
            for (int i = 0; i < first.Length; ++i)
                first[i] = Random.value;
            Random.seed = 5;
            for (int i = 0; i < first.Length; ++i)
                Assert.AreEqual(first[i], Random.value, "value " + i);
            Random.seed = 6;
            Assert.IsTrue(Random.value != first[0], "another seed starts elsewhere");
        }
    }
}
