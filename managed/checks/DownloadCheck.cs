using System;
using System.Collections;
using OrrexEngine;

// Downloads from the server at ORREX_CHECK_URL in one coroutine, each
// request yielded: a text, a posted form, a bundle, the same bundle through
// the cache, and a picture loaded into the quad's texture. Logs a line per
// step, "WebCheck: STEP error TEXT" for a request that failed.
public class DownloadCheck : MonoBehaviour
{
    void Start()
    {
        string baseUrl = Environment.GetEnvironmentVariable("ORREX_CHECK_URL");
        if (string.IsNullOrEmpty(baseUrl))
        {
            Debug.Log("WebCheck: no ORREX_CHECK_URL");
            return;
        }
        StartCoroutine(Run(baseUrl.TrimEnd('/')));
    }

    static bool Failed(string step, WWW www)
    {
        if (www.error == null)
            return false;
        Debug.Log("WebCheck: " + step + " error " + www.error);
        return true;
    }

    IEnumerator Run(string baseUrl)
    {
        WWW text = new WWW(baseUrl + "/hello.txt");
        yield return text;
        if (!Failed("text", text))
            Debug.Log("WebCheck: text " + text.text + " (" + text.bytes.Length + " bytes)");

        WebRequestForm form = new WebRequestForm();
        form.AddTextField("a", "1");
        form.AddTextField("b", "x y");
        WWW echo = new WWW(baseUrl + "/echo", form);
        yield return echo;
        if (!Failed("echo", echo))
            Debug.Log("WebCheck: echo " + echo.text);

        WWW download = new WWW(baseUrl + "/Notes.bundle");
        yield return download;
        if (!Failed("bundle", download))
        {
            AssetBundle bundle = download.assetBundle;
            if (bundle == null)
            {
                Debug.Log("WebCheck: bundle error no bundle");
            }
            else
            {
                TextAsset notes = bundle.Load("notes", typeof(TextAsset)) as TextAsset;
                Debug.Log("WebCheck: bundle notes " + (notes != null ? notes.text : "(missing)") + ", contains " +
                          bundle.Contains("Notes"));
                bundle.Unload(true);
            }
        }

        string cachedUrl = baseUrl + "/Notes.bundle";
        WWW cached = WWW.LoadFromCacheOrDownload(cachedUrl, 1);
        yield return cached;
        if (!Failed("cached", cached))
        {
            AssetBundle bundle = cached.assetBundle;
            Debug.Log("WebCheck: cached " + (bundle != null && Caching.IsVersionCached(cachedUrl, 1)));
            if (bundle != null)
                bundle.Unload(true);
        }

        WWW picture = new WWW(baseUrl + "/picture.png");
        yield return picture;
        if (!Failed("picture", picture))
        {
            GameObject quad = GameObject.Find("Quad");
            Texture2D target = quad != null ? quad.renderer.sharedMaterial.mainTexture as Texture2D : null;
            if (target == null)
            {
                Debug.Log("WebCheck: picture error no target texture");
            }
            else
            {
                picture.LoadImageIntoTexture(target);
                Debug.Log("WebCheck: picture loaded");
            }
        }
    }
}
