using System.Collections;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;

// Binds a kit slider of the options page to one integer of the progress
// store. Each frame it follows the knob one step at a time, stores the
// step's value, asks for a save, clicks while the page is selected and shows
// the value. The members differ in their steps, values and bound integer.
public abstract class OptionSlider : MonoBehaviour
{
    public GuiSlider slider;
    public AudioSource click;

    public ProgressStore progress;
    public OptionsPage optionsPage;
    public DeviceProfile deviceProfile;

    // [Units: the knob's local x] How near a recorded step the knob must be.
    public float tolerance = 0.005f;
    public float lastKnobX = -1.0f;
    public int current;
    public int stepCount;
    public int[] stepValues;
    public float[] stepPositions;
    public float[] stepKnobX;
    public bool ready;

    GameObject m_Knob;

    protected virtual void Start()
    {
        progress = Find<ProgressStore>(GameNames.Objects.ProgressStore);
        optionsPage = Find<OptionsPage>(GameNames.Objects.OptionsPage);
        deviceProfile = Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
        StartCoroutine(BuildLater());
    }

    T Find<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError(GetType().Name + ": no " + objectName + " found");
        return component;
    }

    // Fills stepCount and stepValues.
    protected abstract void MakeSteps();
    protected abstract int bound { get; set; }
    // The step of the bound value; may log and replace a value out of range.
    protected abstract int StepOf(int value);
    protected abstract void Show();

    protected virtual bool NeedsDeviceProfile
    {
        get { return true; }
    }

    // After a change has been stored and saved.
    protected virtual void Changed()
    {
    }

    IEnumerator BuildLater()
    {
        yield return null;
        while (!CanBuild())
        {
            Debug.Log(GetType().Name + ": waiting for the progress");
            yield return null;
        }
        Build();
    }

    bool CanBuild()
    {
        if (progress == null || !progress.loaded)
            return false;
        return !NeedsDeviceProfile || (deviceProfile != null && deviceProfile.ready);
    }

    public void Build()
    {
        if (slider == null || slider.knob == null)
        {
            Debug.LogError(GetType().Name + ": no slider with a knob");
            return;
        }
        MakeSteps();
        slider.stepCount = stepCount;
        slider.knobRange = stepCount - 1;
        m_Knob = slider.knob;
        stepPositions = new float[stepCount];
        stepKnobX = new float[stepCount];
        for (int i = 0; i < stepCount; ++i)
        {
            // One step sits at the start.
            stepPositions[i] = stepCount > 1 ? (float)i / (stepCount - 1) : 0f;
            slider.value = stepPositions[i];
            stepKnobX[i] = m_Knob.transform.localPosition.x;
        }
        current = StepOf(bound);
        slider.value = stepPositions[current];
        Show();
        lastKnobX = m_Knob.transform.localPosition.x;
        ready = true;
    }

    void Update()
    {
        Follow();
    }

    public void Follow()
    {
        if (!ready || TitleScreen.menuBusy || m_Knob == null)
            return;
        float x = m_Knob.transform.localPosition.x;
        bool changed = false;
        if (x > lastKnobX)
        {
            lastKnobX = x;
            if (current < stepCount - 1)
            {
                ++current;
                changed = true;
            }
        }
        else if (x < lastKnobX)
        {
            lastKnobX = x;
            if (current > 0)
            {
                --current;
                changed = true;
            }
        }
        if (!changed)
            return;
        if (Mathf.Abs(x - stepKnobX[current]) > tolerance)
        {
            int found = -1;
            for (int i = 0; i < stepCount && found < 0; ++i)
                if (Mathf.Abs(x - stepKnobX[i]) <= tolerance)
                    found = i;
            if (found >= 0)
            {
                current = found;
                lastKnobX = x;
            }
            else
            {
                Debug.Log(GetType().Name + ": the knob at " + x + " is on no step, counting step " + current);
            }
        }
        if (click != null && optionsPage != null && optionsPage.selected)
            click.Play();
        bound = stepValues[current];
        progress.RequestSave();
        Show();
        Changed();
    }

    // 0 to 6, a value outside logged and taken as 3.
    protected static int SevenStepOf(int value, string member)
    {
        if (value < 0 || value > 6)
        {
            Debug.Log(member + ": the stored value " + value + " is out of range, 3 is taken");
            return 3;
        }
        return value;
    }

    protected void MakeSevenSteps()
    {
        stepCount = 7;
        stepValues = new int[stepCount];
        for (int i = 0; i < stepCount; ++i)
            stepValues[i] = i;
    }

    protected int TableStepOf(int value)
    {
        for (int i = 0; i < stepCount; ++i)
            if (stepValues[i] == value)
                return i;
        Debug.Log(GetType().Name + ": the stored value " + value + " is on no step, step 0 is taken");
        return 0;
    }
}
