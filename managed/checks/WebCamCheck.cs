using System.Globalization;
using OrrexEngine;

// The camera texture check: lists the cameras, plays the back camera on the
// quad it sits on, logs the first frame that arrives and stops the camera at
// frame 40.
public class WebCamCheck : MonoBehaviour
{
    WebCamTexture texture;
    bool frameSeen;
    int frames;

    void Start()
    {
        WebCamDevice[] devices = WebCamTexture.devices;
        string list = "";
        foreach (WebCamDevice device in devices)
            list += (list.Length > 0 ? ", " : "") + device.name + (device.isFrontFacing ? " front" : " back");
        Report("devices " + list);
        Report("default " + new WebCamTexture().deviceName);
        texture = new WebCamTexture("Back", 640, 480, 30);
        renderer.material.mainTexture = texture;
        texture.Play();
    }

    void Update()
    {
        frames++;
        if (!frameSeen && texture.didUpdateThisFrame)
        {
            frameSeen = true;
            Color pixel = texture.GetPixel(texture.width / 2, texture.height / 2);
            Report("frame " + texture.width + "x" + texture.height + " pixel " + Byte(pixel.r) + " " + Byte(pixel.g) + " " +
                   Byte(pixel.b) + " " + Byte(pixel.a) + " pixels32 " + texture.GetPixels32().Length);
        }
        if (frames == 40)
        {
            texture.Stop();
            Report("stopped playing " + texture.isPlaying);
        }
    }

    static string Byte(float value)
    {
        return ((int)System.Math.Round(value * 255f)).ToString(CultureInfo.InvariantCulture);
    }

    static void Report(string text)
    {
        Debug.Log("webcam-check " + text);
    }
}
