using System.Collections;
using OrrexEngine;

// The permission check: asks for mode 4 at start and logs the answer once
// the request's operation is done. The player turns to the bundle's
// landscape screen only after its first frame, and the dialog measures the
// screen when it starts, so the request waits that frame.
public class PermissionCheck : MonoBehaviour
{
    AsyncOperation request;
    bool reported;

    IEnumerator Start()
    {
        yield return null;
        request = Application.RequestUserAuthorization(4);
        Debug.Log("Permission: requested 4");
    }

    void Update()
    {
        if (reported || request == null || !request.isDone)
            return;
        reported = true;
        Debug.Log("Permission: done, mode 4 granted " + Application.HasUserAuthorization(4));
    }
}
