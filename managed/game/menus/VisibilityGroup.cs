using OrrexEngine;

// A group of menu objects hidden and shown together. For now it only
// switches its members' objects; the panel and renderer modes come with
// the menus.
public class VisibilityGroup : MonoBehaviour
{
    public GameObject[] members;

    public void HideGroup()
    {
        Switch(false);
    }

    public void ShowGroup()
    {
        Switch(true);
    }

    void Switch(bool on)
    {
        if (members == null)
            return;
        foreach (GameObject member in members)
        {
            if (member != null)
                member.active = on;
        }
    }
}
