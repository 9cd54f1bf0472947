using OrrexEngine;

// Answers the title's "Show" and "Hide" (the title partner's and the title
// companion's part): while a game runs its objects draw nothing and take no
// touches, and showing gives each renderer and collider back what it had.
public class TitleShowHide : MonoBehaviour
{
    public GameObject[] targets;
    public bool shown = true;

    private bool[] renderersOn;
    private bool[] collidersOn;

    public void Hide()
    {
        if (!shown || targets == null)
            return;
        renderersOn = new bool[targets.Length];
        collidersOn = new bool[targets.Length];
        for (int i = 0; i < targets.Length; ++i)
        {
            GameObject target = targets[i];
            if (target == null)
                continue;
            if (target.renderer != null)
            {
                renderersOn[i] = target.renderer.enabled;
                target.renderer.enabled = false;
            }
            if (target.collider != null)
            {
                collidersOn[i] = target.collider.enabled;
                target.collider.enabled = false;
            }
        }
        shown = false;
    }

    public void Show()
    {
        if (shown || targets == null)
            return;
        for (int i = 0; i < targets.Length; ++i)
        {
            GameObject target = targets[i];
            if (target == null)
                continue;
            if (target.renderer != null)
                target.renderer.enabled = renderersOn[i];
            if (target.collider != null)
                target.collider.enabled = collidersOn[i];
        }
        shown = true;
    }
}
