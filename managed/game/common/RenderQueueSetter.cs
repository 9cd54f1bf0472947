using OrrexEngine;

// Puts its renderer's materials in the given render queues, one value per
// material slot; slots beyond the values keep theirs.
public class RenderQueueSetter : MonoBehaviour
{
    public int[] queues = { 3000 };

    void Start()
    {
        if (renderer == null || queues == null)
            return;
        Material[] materials = renderer.materials;
        for (int i = 0; i < materials.Length && i < queues.Length; ++i)
            materials[i].renderQueue = queues[i];
    }
}
