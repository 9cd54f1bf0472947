using OrrexEngine;

// The NativeChecks level's screens, one at a time, since their GUI areas
// overlap: the first from the start, the next on each press of the space key
// (after the last, the first again). A web view panel's view is shown with
// its screen and closed when the screen goes.
public class NativeScreens : MonoBehaviour
{
    public GameObject[] screens;

    private int current;

    void Start()
    {
        for (int i = 0; i < screens.Length; i++)
            screens[i].active = i == 0;
        Enter(0);
    }

    void Update()
    {
        if (screens.Length > 0 && Input.GetKeyDown("space"))
            ShowScreen((current + 1) % screens.Length);
    }

    public void ShowScreen(int index)
    {
        WebViewPanel web = screens[current].GetComponent<WebViewPanel>();
        if (web != null)
            web.Close();
        screens[current].active = false;
        current = index;
        screens[current].active = true;
        Enter(current);
        Debug.Log("NativeScreens: " + screens[current].name);
    }

    private void Enter(int index)
    {
        WebViewPanel web = screens[index].GetComponent<WebViewPanel>();
        if (web != null)
            web.Show();
    }
}
