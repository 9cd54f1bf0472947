using System.Globalization;
using OrrexEngine;

// Logs the first values of the scripts' random generator as one line, so
// that two runs can be compared.
public class RandomDraws : MonoBehaviour
{
    public int count = 4;

    void Start()
    {
        string line = "draws";
        for (int i = 0; i < count; ++i)
            line += " " + Random.value.ToString("R", CultureInfo.InvariantCulture);
        Debug.Log(line);
    }
}
