using System;
using OrrexEngine;

// Forces a full collection of the managed heap every interval frames.
public class PeriodicCollector : MonoBehaviour
{
    // [Limit: >= 1] Frames between collections.
    public int interval = 30;

    bool refused;

    void Update()
    {
        Tick();
    }

    public void Tick()
    {
        // Below 1 there is no interval to count: say so once and collect nothing.
        if (interval < 1)
        {
            if (!refused)
                Debug.LogError("PeriodicCollector: the interval " + interval + " is not positive, nothing is collected");
            refused = true;
            return;
        }
        if (Time.frameCount % interval == 0)
            GC.Collect();
    }
}
