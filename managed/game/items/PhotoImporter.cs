using System.Collections;
using System.IO;
using OrrexEngine;
using OrrexNativeKit;

// Prepares a picked photo for the new item: waits, shrinks a picture
// wider or higher than MaxSide through the plug-in's resize (one pass at a
// time, 3 s each, until it fits) and hands the size to the backdrop, which
// fits the item's parts to it. statusText follows each stage.
public class PhotoImporter : MonoBehaviour
{
    public string statusText;
    public BackdropController backdrop;
    public DeviceProfile deviceProfile;
    public ProgressStore progress;
    // The last ReadPngSize.
    public long pngWidth;
    public long pngHeight;

    const long MaxSide = 1000;
    const int HeaderBytes = 24;

    void Start()
    {
        backdrop = Found<BackdropController>(GameNames.Objects.BackdropController);
        deviceProfile = Found<DeviceProfile>(GameNames.Objects.DeviceProfile);
        progress = Found<ProgressStore>(GameNames.Objects.ProgressStore);
    }

    void OnEnable()
    {
        NativeKit.imageSized += Import;
        NativeKit.pickerCancelled += Discard;
    }

    void OnDisable()
    {
        NativeKit.imageSized -= Import;
        NativeKit.pickerCancelled -= Discard;
    }

    static T Found<T>(string objectName) where T : Component
    {
        GameObject found = GameObject.Find(objectName);
        T component = found != null ? found.GetComponent<T>() : null;
        if (component == null)
            Debug.LogError("PhotoImporter: no " + typeof(T).Name + " on \"" + objectName + "\"");
        return component;
    }

    // The path of the picked copy, as the plug-in writes it.
    public static string PickedPath
    {
        get { return Path.Combine(NativeKit.photoFolder, NativeKit.PickedFileName); }
    }

    public void Import(long width, long height, string value)
    {
        StartCoroutine(Importing(width, height, value));
    }

    IEnumerator Importing(long w, long h, string value)
    {
        yield return new WaitForSeconds(2.0f);
        Status("PhotoImporter: importing");
        bool portrait;
        if (w < h)
        {
            Debug.Log("PhotoImporter: portrait, width " + w + " height " + h);
            statusText = "portrait";
            portrait = true;
        }
        else
        {
            Debug.Log("PhotoImporter: landscape, width " + w + " height " + h);
            statusText = "landscape " + w + " x " + h;
            portrait = false;
        }
        if (h > MaxSide || w > MaxSide)
        {
            Status("PhotoImporter: too big, resizing");
            StartCoroutine(Resizing(w, h, value, MaxSide));
            yield break;
        }
        Debug.Log("PhotoImporter: fits, " + w + " x " + h);
        statusText = "fits " + w + " x " + h;
        if (backdrop != null)
            backdrop.FitToImage(w, h, portrait);
        Status("PhotoImporter: handed to the backdrop");
    }

    IEnumerator Resizing(long w, long h, string value, long maxSize)
    {
        Status("PhotoImporter: resize pass");
        float factor = 1.0f;
        float nw = w;
        float nh = h;
        if (w > maxSize)
        {
            Status("PhotoImporter: width above " + maxSize);
            factor = 0.8f * maxSize / w;
            nw = w * factor;
            nh = h * factor;
        }
        // The height is tested on the unscaled size, so its factor wins.
        if (h > maxSize)
        {
            Status("PhotoImporter: height above " + maxSize);
            factor = 0.8f * maxSize / h;
            nw = w * factor;
            nh = h * factor;
        }
        Debug.Log("PhotoImporter: new width " + nw + " new height " + nh);
        NativeKit.ResizeImage(PickedPath, (int)nw, (int)nh);
        Status("PhotoImporter: resized");
        yield return new WaitForSeconds(1.0f);
        Import((long)nw, (long)nh, value);
    }

    // The picker was cancelled: the new item goes.
    public void Discard()
    {
        Status("PhotoImporter: discarded");
        PlacedItem item = backdrop != null ? backdrop.currentItem : null;
        if (item != null)
            item.StartCoroutine(item.DestroyLater());
    }

    // Width and height of a PNG's header chunk, big-endian at bytes 16 to
    // 23; bytes the file does not have read as 0.
    public void ReadPngSize(string path)
    {
        byte[] header = new byte[HeaderBytes];
        try
        {
            using (FileStream file = File.OpenRead(path))
            {
                int at = 0;
                int read;
                while (at < HeaderBytes && (read = file.Read(header, at, HeaderBytes - at)) > 0)
                    at += read;
            }
        }
        catch (IOException e)
        {
            Debug.LogError("PhotoImporter: cannot read " + path + ": " + e.Message);
        }
        catch (System.UnauthorizedAccessException e)
        {
            Debug.LogError("PhotoImporter: cannot read " + path + ": " + e.Message);
        }
        pngWidth = BigEndian(header, 16);
        pngHeight = BigEndian(header, 20);
        Debug.Log("PhotoImporter: PNG width " + pngWidth);
        Debug.Log("PhotoImporter: PNG height " + pngHeight);
        statusText = "PNG " + pngWidth + " x " + pngHeight;
    }

    static long BigEndian(byte[] bytes, int at)
    {
        return ((long)bytes[at] << 24) | ((long)bytes[at + 1] << 16) | ((long)bytes[at + 2] << 8) | bytes[at + 3];
    }

    void Status(string line)
    {
        Debug.Log(line);
        statusText = line;
    }
}
