using GamePlayTests;
using OrrexEngine;
using OrrexTesting;

namespace GameChoiceTests
{
    // The crowd critters of PlayChecks: the five variants taken from the
    // main critter, and the middle look kept by the device's tier.
    public class VariantTests
    {
        static CritterVariant Crowd()
        {
            Play.Ready();
            return Play.Find<CritterVariant>("CrowdCritter0");
        }

        [Test]
        public static void OnlyTheCrowdVariantsVaryAtStart()
        {
            Assert.IsTrue(Crowd().crowd && Crowd().variant >= 0, "a crowd critter took a variant");
            CritterVariant main = Play.Critter.GetComponent<CritterVariant>();
            Assert.IsFalse(main.crowd, "the main critter is not one");
            Assert.IsFalse(Play.Critter.useAltStart, "and keeps its own start");
        }

        [Test]
        public static void EachVariantScalesTheMainCrittersValuesAndFloorsTheCrawlSpeeds()
        {
            CritterVariant variant = Crowd();
            CritterController template = variant.templateController;
            Assert.IsTrue(template == Play.Critter, "the play manager's critter is the template");
            CritterController crowd = variant.GetComponent<CritterController>();
            float[] templateSpeeds = (float[])template.speeds.Clone();
            template.speeds[0] = 1.2f;
            template.speeds[1] = 1.0f;
            template.speeds[2] = 0.5f;
            float[] rows = { 0.95f, 0.9f, 0.85f, 0.8f, 0.75f };
            float[] margins = { 0.25f, 0.5f, 0.75f, 1.0f, 1.25f };
            float[] flings = { 1.05f, 1.1f, 1.3f, 1.5f, 1.75f };
            float[] drops = { 0.5f, 1.0f, 1.5f, 2.0f, 1.0f };
            BoxCollider box = variant.GetComponent<BoxCollider>();
            for (int v = 0; v < 5; ++v)
            {
                float z = box.center.z;
                variant.Vary(v);
                string row = "variant " + v;
                Play.Near(template.transform.localScale * rows[v], variant.transform.localScale, 1e-4f, row + " scale");
                Play.Near(template.edgeStep * rows[v], crowd.edgeStep, 1e-4f, row + " edge step");
                Play.Near(template.edgeMargin * margins[v], crowd.edgeMargin, 1e-4f, row + " edge margin");
                Play.Near(template.reactor.liftDepth * rows[v], crowd.reactor.liftDepth, 1e-4f, row + " lift");
                Play.Near(flings[v], crowd.reactor.flingScale, 1e-6f, row + " fling");
                Play.Near(z - drops[v], box.center.z, 1e-4f, row + " collider drop");
                Play.Near(1.5f, crowd.speeds[0], 1e-6f, row + " fast crawl floored");
                Play.Near(1.0f, crowd.speeds[1], 1e-6f, row + " medium crawl floored");
                Play.Near(0.5f, crowd.speeds[2], 1e-6f, row + " slow crawl floored");
                Assert.IsTrue(crowd.useAltStart, row + " starts at the other place");
            }
            template.speeds[0] = 10f;
            variant.Vary(0);
            Play.Near(9.5f, crowd.speeds[0], 1e-5f, "above the floor the factor holds");
            template.speeds = templateSpeeds;
        }
    }
}
