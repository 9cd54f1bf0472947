using System.Collections;
using OrrexEngine;

namespace OrrexCreatureBench
{
    // The PlayChecks scene as a game with the creature out and the critter
    // kept waiting (its entry would send the creature away), the react
    // trigger poked every 2 s as a player would (an idle waits for a touch);
    // or, for the baseline, the same game with the creature gone and its
    // behaviours off.
    public static class CreatureBenchScene
    {
        static CreatureController Creature()
        {
            GameObject found = GameObject.Find("Creature");
            return found != null ? found.GetComponent<CreatureController>() : null;
        }

        public static bool Make()
        {
            GameObject managerObject = GameObject.Find(GameNames.Objects.PlayManager);
            GameObject glue = GameObject.Find("PlayGlue");
            if (managerObject == null || glue == null || Creature() == null)
                return false;
            glue.GetComponent<PlayCheckGlue>().beginAt = -1f;
            PlayManager manager = managerObject.GetComponent<PlayManager>();
            ProgressStore progress = manager.progress;
            progress.firstRun = false;
            progress.counter1 = 1;
            progress.counter2 = 3600;
            progress.option1 = true;
            progress.option2 = false;
            manager.Begin();
            CreatureReactTrigger trigger = GameObject.Find("CreatureReactTrigger").GetComponent<CreatureReactTrigger>();
            trigger.StartCoroutine(Taps(trigger));
            return true;
        }

        static IEnumerator Taps(CreatureReactTrigger trigger)
        {
            WaitForSeconds wait = new WaitForSeconds(2f);
            while (true)
            {
                yield return wait;
                trigger.Poke();
            }
        }

        public static bool Present()
        {
            CreatureController creature = Creature();
            return creature.present && creature.enabled;
        }

        public static void SwitchOff()
        {
            CreatureController creature = Creature();
            creature.Disappear();
            creature.enabled = false;
            creature.hitCompanion.enabled = false;
        }
    }
}
