using OrrexEngine;

// A GUI screen with a button per app: the first shows the page the
// presenter has, the others load their app's page and show it at once.
public class MoreAppsPanel : MonoBehaviour
{
    public StorePagePresenter presenter;

    void OnGUI()
    {
        GUIAutoLayout.BeginArea(new Rect(50, 50, Screen.width - 100, Screen.height - 100));
        GUIAutoLayout.BeginVertical();
        GUIAutoLayout.Label("More apps");
        // A pressed button ends the pass's buttons.
        if (Button("This game"))
            Present();
        else if (Button("Critter Puzzles"))
            LoadAndPresent(GameNames.Store.PuzzlesItem);
        else if (Button("Critter Racing"))
            LoadAndPresent(GameNames.Store.RacingItem);
        else if (Button("Critter Garden"))
            LoadAndPresent(GameNames.Store.GardenItem);
        GUIAutoLayout.EndVertical();
        GUIAutoLayout.EndArea();
    }

    private static bool Button(string caption)
    {
        return GUIAutoLayout.Button(caption, GUIAutoLayout.ExpandWidth(true), GUIAutoLayout.Height(100));
    }

    private void Present()
    {
        if (presenter != null)
            presenter.Present();
    }

    private void LoadAndPresent(int id)
    {
        if (presenter == null)
            return;
        presenter.Load(id);
        presenter.Present();
    }
}
