using OrrexEngine;

namespace OrrexPlayBench
{
    // The PlayChecks scene as a game of six critters: three more crowd
    // critters cloned beside the check's two, a game started with counter1 6
    // and short delays; or, for the baseline, the same scene with every
    // critter reset and its behaviours switched off.
    public static class PlayBenchScene
    {
        const int Critters = 6;

        public static bool Make()
        {
            GameObject managerObject = GameObject.Find(GameNames.Objects.PlayManager);
            GameObject glue = GameObject.Find("PlayGlue");
            if (managerObject == null || glue == null)
                return false;
            glue.GetComponent<PlayCheckGlue>().beginAt = -1f;
            PlayManager manager = managerObject.GetComponent<PlayManager>();
            CritterVariant[] variants = new CritterVariant[Critters - 1];
            for (int i = 0; i < variants.Length; ++i)
            {
                if (i < manager.crowdVariants.Length)
                    variants[i] = manager.crowdVariants[i];
                else
                {
                    GameObject copy = (GameObject)Object.Instantiate(manager.crowdVariants[0].gameObject);
                    copy.name = "BenchCritter" + i;
                    variants[i] = copy.GetComponent<CritterVariant>();
                }
            }
            manager.crowdVariants = variants;
            ProgressStore progress = manager.progress;
            progress.firstRun = false;
            progress.counter1 = Critters;
            progress.counter2 = 1;
            progress.option2 = false;
            manager.Begin();
            return true;
        }

        public static int Playing()
        {
            PlayManager manager = GameObject.Find(GameNames.Objects.PlayManager).GetComponent<PlayManager>();
            int playing = 0;
            foreach (CritterController critter in manager.allCritters)
                playing += critter != null && critter.enabled ? 1 : 0;
            return playing;
        }

        public static void SwitchOff()
        {
            PlayManager manager = GameObject.Find(GameNames.Objects.PlayManager).GetComponent<PlayManager>();
            foreach (CritterController critter in manager.allCritters)
            {
                if (critter == null)
                    continue;
                critter.Reset();
                critter.enabled = false;
                if (critter.ambientVoice != null)
                    critter.ambientVoice.enabled = false;
            }
        }
    }
}
