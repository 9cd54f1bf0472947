using OrrexEngine;

// Marks an object for the scene; it does nothing of its own.
public class EmptyMarker : MonoBehaviour
{
}
