using OrrexEngine;

// Switches its object, children and all, off when it starts.
public class HideOnStart : MonoBehaviour
{
    void Start()
    {
        gameObject.SetActiveRecursively(false);
    }
}
