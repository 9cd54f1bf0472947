using System.Collections;
using OrrexEngine;

// Shows random members of a group in turns: count of them each interval,
// or with count 1 the first one blinking off and on.
public class RandomBlinker : MonoBehaviour
{
    public GameObject[] objects;
    public float interval = 1.0f;
    public int count = 1;
    public bool running = true;

    void Start()
    {
        Begin();
    }

    public void Begin()
    {
        running = true;
        int n = objects != null ? objects.Length : 0;
        if (count > n)
            count = n;
        if (count < 1)
            count = 1;
        if (n == 0)
            Debug.Log("RandomBlinker: nothing to blink");
        StartCoroutine(Blink());
    }

    public void Stop()
    {
        running = false;
        ShowAll(true);
    }

    void ShowAll(bool shown)
    {
        if (objects == null)
            return;
        foreach (GameObject member in objects)
            Show(member, shown);
    }

    static void Show(GameObject member, bool shown)
    {
        if (member != null && member.renderer != null)
            member.renderer.enabled = shown;
    }

    IEnumerator Blink()
    {
        while (!running)
            yield return null;
        yield return new WaitForSeconds(interval);
        int n = objects != null ? objects.Length : 0;
        if (n > 0)
        {
            if (count == 1)
            {
                Show(objects[0], false);
                yield return new WaitForSeconds(interval);
                Show(objects[0], true);
            }
            else
            {
                ShowAll(false);
                // Each pick is over the members not chosen yet.
                GameObject[] left = (GameObject[])objects.Clone();
                int remaining = n;
                for (int i = 0; i < count && remaining > 0; ++i)
                {
                    int pick = Random.Range(0, remaining);
                    Show(left[pick], true);
                    left[pick] = left[remaining - 1];
                    --remaining;
                }
                yield return new WaitForSeconds(interval);
                ShowAll(false);
            }
        }
        StartCoroutine(Blink());
    }
}
