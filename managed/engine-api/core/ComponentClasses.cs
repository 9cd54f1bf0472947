namespace OrrexEngine
{
    // The component classes that the getters of Component and GameObject
    // return. Each gains its members with its subsystem; until then a
    // wrapper of one is only a reference.
    public class GUIElement : Behaviour
    {
    }

    public class GUITexture : GUIElement
    {
    }

    public class GUIText : GUIElement
    {
    }
}
