using System.IO;
using OrrexEngine;

// Says which of its own and the other bundle's preference keys and
// documents it finds, then counts its run in both.
public class SandboxProbe : MonoBehaviour
{
    public string own = "";
    public string other = "";
    public bool deleteAll;

    void Start()
    {
        if (deleteAll)
            PlayerPrefs.DeleteAll();
        string documents = Application.persistentDataPath;
        string otherFile = Path.Combine(documents, other + ".txt");
        string ownFile = Path.Combine(documents, own + ".txt");
        int runs = PlayerPrefs.GetInt(own, 0);
        Debug.Log("SandboxProbe " + own + ": runs before " + runs +
                  ", file " + (File.Exists(ownFile) ? File.ReadAllText(ownFile) : "none") +
                  "; " + other + "'s key " + (PlayerPrefs.HasKey(other) ? "seen" : "unseen") +
                  ", its file " + (File.Exists(otherFile) ? "seen" : "unseen"));
        PlayerPrefs.SetInt(own, runs + 1);
        PlayerPrefs.Save();
        File.WriteAllText(ownFile, "run " + (runs + 1));
    }
}
