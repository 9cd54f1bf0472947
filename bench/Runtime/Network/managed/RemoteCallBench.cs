using OrrexEngine;

// The remote-call benchmark's receiver: one six-argument call that only
// adds up what it is given.
public class BenchProbe : MonoBehaviour
{
    public static float total;

    [RPC]
    void Six(int number, float amount, string text, Vector3 where, Quaternion turn, bool flag)
    {
        total += number + amount + text.Length + where.x + turn.w + (flag ? 1 : 0);
    }
}
