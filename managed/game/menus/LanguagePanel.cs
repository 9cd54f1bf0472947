using System.Collections;
using OrrexEngine;
using OrrexTweens;

// The title's language panel: slides between a hidden place and three shown
// ones, and applies the player's language everywhere. One menu transition
// runs at a time, held by the title screen's busy flag.
public class LanguagePanel : MonoBehaviour
{
    public GameObject panelObject;
    public AmbientSpriteAnimator ambientAnimator;
    public SpinningProp spinner;
    public bool useAmbient = true;

    public GameEvents eventHub;
    public OptionsPage optionsPage;
    public IntroDirector introDirector;
    public ProgressStore progress;
    public bool openA;
    public bool openB;

    public Vector3 hiddenPosition;
    public Vector3 positionA;
    public Vector3 positionB;
    public Vector3 positionC;

    void Start()
    {
        eventHub = Find<GameEvents>(GameNames.Objects.GameEvents);
        optionsPage = Find<OptionsPage>(GameNames.Objects.OptionsPage);
        introDirector = Find<IntroDirector>(GameNames.Objects.IntroDirector);
        hiddenPosition = new Vector3(0.521249f, 1.7f, -12.95f);
        positionA = new Vector3(0.521249f, 0.288821f, -12.95f);
        positionB = new Vector3(0.521249f, 3.12f, -12.95f);
        positionC = positionB;
        if (panelObject != null)
            panelObject.transform.localPosition = hiddenPosition;
        StartCoroutine(InitialLanguage());
    }

    static T Find<T>(string name) where T : Component
    {
        GameObject found = GameObject.Find(name);
        return found != null ? found.GetComponent<T>() : null;
    }

    // The store has read the saved file by then.
    IEnumerator InitialLanguage()
    {
        yield return new WaitForSeconds(3f);
        progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        if (progress == null)
        {
            Debug.LogError("LanguagePanel: no " + GameNames.Objects.ProgressStore + ", the saved language is not shown");
            yield break;
        }
        if (eventHub != null)
            eventHub.RaiseLanguageChosen(progress.languageCode);
        SelectLanguage(progress.languageCode);
    }

    public void SelectLanguage(string code)
    {
        // An unknown code would be saved and shown while another language
        // stays current.
        if (!Localization.SwitchLanguage(code))
        {
            Debug.LogError("LanguagePanel: no language " + (code ?? "(none)") + ", the choice is kept");
            return;
        }
        // A choice made before the start-up wait is still saved.
        if (progress == null)
            progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        if (progress != null)
        {
            progress.languageCode = code;
            progress.RequestSave();
        }
        else
        {
            Debug.LogError("LanguagePanel: no progress store, the language " + code + " is not saved");
        }
        if (optionsPage != null)
            optionsPage.ShowLanguage();
        if (introDirector != null)
            introDirector.ApplyLanguage(code);
        if (eventHub != null)
            eventHub.ChooseLanguage(code);
    }

    public void OpenA()
    {
        Open(0, positionA, 0.5f);
    }

    public void OpenB()
    {
        Open(1, positionB, 0.25f);
    }

    public void OpenC()
    {
        Open(2, positionC, 0.25f);
    }

    // Unguarded: it may run while another transition holds the flag.
    public void CloseA()
    {
        openA = false;
        Hide(0);
    }

    public void CloseB()
    {
        if (TitleScreen.menuBusy)
            return;
        TitleScreen.menuBusy = true;
        openB = false;
        Hide(1);
    }

    public void CloseC()
    {
        if (TitleScreen.menuBusy)
            return;
        TitleScreen.menuBusy = true;
        openB = false;
        Hide(2);
    }

    public void Ignore(object value)
    {
    }

    void Open(int place, Vector3 target, float settle)
    {
        if (TitleScreen.menuBusy)
            return;
        TitleScreen.menuBusy = true;
        if (place == 1)
        {
            if (useAmbient && ambientAnimator != null)
                ambientAnimator.StartAnimation();
            if (spinner != null)
                spinner.Resume();
        }
        if (place == 0)
            openA = true;
        else
            openB = true;
        Tween.Move(gameObject, TweenMode.To, target, Ease.QuartOut, 1f);
        StartCoroutine(Opened(place, target, settle));
    }

    IEnumerator Opened(int place, Vector3 target, float settle)
    {
        yield return new WaitForSeconds(1f);
        TitleScreen.menuBusy = false;
        yield return new WaitForSeconds(settle);
        bool open = place == 0 ? openA : openB;
        if (transform.localPosition == target && open)
            transform.localPosition = target;
    }

    void Hide(int place)
    {
        if (panelObject != null)
            Tween.Move(panelObject, TweenMode.To, hiddenPosition, Ease.QuartOut, 1f);
        StartCoroutine(Hidden(place));
    }

    IEnumerator Hidden(int place)
    {
        yield return new WaitForSeconds(1f);
        if (place == 2 && optionsPage != null)
            optionsPage.ShowHint(false);
        if (useAmbient && ambientAnimator != null)
            ambientAnimator.StopAnimation();
        if (spinner != null)
            spinner.Halt();
        TitleScreen.menuBusy = false;
    }
}
