using OrrexEngine;

// The title's camera draws only while the title is at home: play moves the
// title away and takes the whole screen, and the title's view comes back
// with it.
public class TitleView : MonoBehaviour
{
    public TitleScreen title;

    private Camera view;

    void Start()
    {
        view = GetComponent<Camera>();
    }

    void LateUpdate()
    {
        if (title == null || view == null)
            return;
        bool home = title.transform.position == title.titlePosition;
        if (view.enabled != home)
            view.enabled = home;
    }
}
