using System.Collections;
using OrrexEngine;

// The method-name targets of the GuiKitChecks buttons: a public method, a
// private one and a coroutine, each counting its calls.
public class GuiTargetProbe : MonoBehaviour
{
    public int callsA;
    public int callsB;
    public int callsC;
    // Steps the coroutine PressC ran, one a frame.
    public int stepsC;

    public void PressA()
    {
        ++callsA;
        Debug.Log("GuiTargetProbe: PressA");
    }

    private void PressB()
    {
        ++callsB;
        Debug.Log("GuiTargetProbe: PressB");
    }

    // Not callable by a use: a use passes nothing.
    public void PressWith(int times)
    {
        callsA += times;
    }

    private IEnumerator PressC()
    {
        ++callsC;
        Debug.Log("GuiTargetProbe: PressC");
        for (int i = 0; i < 2; ++i)
        {
            ++stepsC;
            yield return null;
        }
    }
}
