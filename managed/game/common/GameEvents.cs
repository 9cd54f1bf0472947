using System;
using OrrexEngine;

// The game's broadcast point: nine static events that any script subscribes
// to (+=, -=) and raises through the hub object it found by name, without
// knowing the other side. Handlers run at once, in subscription order; a
// handler that throws stops the rest and the raiser sees the exception.
// Subscriptions outlive level loads until their owner drops them.
public class GameEvents : MonoBehaviour
{
    // The text form of the chosen language's code.
    public static event Action<string> LanguageChosen;
    public static event Action Event2;
    public static event Action Event3;
    public static event Action Event4;
    public static event Action Event5;
    public static event Action Event6;
    public static event Action<bool> Event7;
    public static event Action<int> Event8;
    public static event Action<int> Event9;

    public ProgressStore progress;

    void Start()
    {
        GameObject store = GameObject.Find(GameNames.Objects.ProgressStore);
        progress = store != null ? store.GetComponent<ProgressStore>() : null;
        if (progress == null)
            Debug.LogError("GameEvents: no " + GameNames.Objects.ProgressStore + " found, the language is not saved");
    }

    public void RaiseLanguageChosen(string code)
    {
        Action<string> handlers = LanguageChosen;
        if (handlers != null)
            handlers(code);
    }

    public void RaiseEvent2()
    {
        Raise(Event2);
    }

    public void RaiseEvent3()
    {
        Raise(Event3);
    }

    public void RaiseEvent4()
    {
        Raise(Event4);
    }

    public void RaiseEvent5()
    {
        Raise(Event5);
    }

    public void RaiseEvent6()
    {
        Raise(Event6);
    }

    public void RaiseEvent7(bool value)
    {
        Debug.Log("GameEvents: Event7 " + value);
        Action<bool> handlers = Event7;
        if (handlers != null)
            handlers(value);
    }

    public void RaiseEvent8(int value)
    {
        Action<int> handlers = Event8;
        if (handlers != null)
            handlers(value);
    }

    public void RaiseEvent9(int value)
    {
        Action<int> handlers = Event9;
        if (handlers != null)
            handlers(value);
    }

    static void Raise(Action handlers)
    {
        if (handlers != null)
            handlers();
    }

    // The player picked a language: only when someone listens, tell them,
    // then save the language now current.
    public void ChooseLanguage(string code)
    {
        Action<string> handlers = LanguageChosen;
        if (handlers == null)
            return;
        handlers(code);
        if (progress == null)
        {
            Debug.LogError("GameEvents: no progress store to save the language in");
            return;
        }
        progress.languageCode = Localization.GetCurrentLanguage().ToString();
        progress.RequestSave();
    }
}
