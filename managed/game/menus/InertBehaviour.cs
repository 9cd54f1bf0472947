using OrrexEngine;

// A placeholder a scene object carries; it does nothing.
public class InertBehaviour : MonoBehaviour
{
    public Object target;

    void Start()
    {
    }

    void Awake()
    {
    }
}
