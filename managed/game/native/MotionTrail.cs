using System.Collections.Generic;
using OrrexEngine;

public enum TrailMode
{
    // Ghosts where the object was over the last duration.
    History = 0,
    // Ghosts on the line from the object to where drift takes it in duration.
    Projected = 1,
}

public enum TrailFade
{
    Linear = 0,
    Circular = 1,
    Exponential = 2,
}

// An afterimage trail behind a moving mesh object: ghostCount copies of its
// mesh spread evenly over the last duration seconds of its path, the older
// fainter along the fade curve. The ghosts are children of the object and
// follow its mesh, material and (on request) texture coordinates.
public class MotionTrail : MonoBehaviour
{
    const string GhostSuffix = " ghost";

    public TrailMode mode = TrailMode.History;
    // Seconds; 0 stacks every ghost on the object.
    public float duration = 0.25f;
    public int ghostCount = 25;
    public float opacity = 1f;
    public TrailFade fade = TrailFade.Circular;
    // World units a second the recorded trail slides by.
    public Vector3 drift = Vector3.zero;
    public Vector3 ghostOffset = Vector3.zero;

    Renderer ownRenderer;
    MeshFilter ownMeshFilter;
    Transform ownTransform;
    // Oldest-created first.
    readonly List<TrailGhost> ghosts = new List<TrailGhost>();
    readonly List<TransformSample> samples = new List<TransformSample>();
    Mesh currentMesh;
    bool uvRefreshRequested;

    void Start()
    {
        ownTransform = transform;
        ownRenderer = renderer;
        if (ownRenderer == null)
            Debug.LogError("MotionTrail: " + name + " has no renderer to trail", this);
        ownMeshFilter = GetComponent<MeshFilter>();
        if (ownMeshFilter == null)
            Debug.LogError("MotionTrail: " + name + " has no mesh filter to trail", this);
        AddGhosts(ghostCount);
    }

    // After the object has moved this frame.
    void LateUpdate()
    {
        Reconcile();
        Record();
        Place();
    }

    void OnDisable()
    {
        foreach (TrailGhost ghost in ghosts)
            ghost.Hide();
    }

    // Other scripts call this after changing the source sprite's frame.
    public void RequestUvRefresh()
    {
        uvRefreshRequested = true;
    }

    // The shared mesh: reading the filter's own mesh would swap a copy in
    // under whatever draws into the original (a sprite, say).
    Mesh SourceMesh
    {
        get { return ownMeshFilter.sharedMesh; }
    }

    void AddGhosts(int n)
    {
        currentMesh = SourceMesh;
        for (int k = 0; k < n; ++k)
        {
            GameObject holder = new GameObject(gameObject.ToString() + GhostSuffix);
            holder.transform.parent = ownTransform;
            // No managed class stands for the mesh renderer: added by name.
            Renderer ghostRenderer = (Renderer)holder.AddComponent(GameNames.Classes.MeshRenderer);
            ghostRenderer.sharedMaterial = ownRenderer.sharedMaterial;
            ghostRenderer.enabled = false;
            holder.AddComponent<MeshFilter>();
            TrailGhost ghost = holder.AddComponent<TrailGhost>();
            ghost.SetMesh(currentMesh);
            ghosts.Add(ghost);
        }
    }

    void RemoveGhosts(int n)
    {
        n = Mathf.Clamp(n, 0, ghosts.Count);
        for (int k = 0; k < n; ++k)
            Destroy(ghosts[k].gameObject);
        ghosts.RemoveRange(0, n);
    }

    void Reconcile()
    {
        if (ghostCount > ghosts.Count)
            AddGhosts(ghostCount - ghosts.Count);
        else if (ghostCount < ghosts.Count)
            RemoveGhosts(ghosts.Count - ghostCount);
        if (ghosts.Count == 0)
            return;
        Material material = ownRenderer.material;
        if (material != ghosts[0].ghostRenderer.sharedMaterial)
        {
            foreach (TrailGhost ghost in ghosts)
                ghost.ghostRenderer.sharedMaterial = material;
        }
        Mesh mesh = SourceMesh;
        if (mesh != currentMesh)
        {
            Debug.Log("MotionTrail: " + name + " changed its mesh, the ghosts follow");
            currentMesh = mesh;
            foreach (TrailGhost ghost in ghosts)
                ghost.SetMesh(currentMesh);
        }
        if (uvRefreshRequested)
        {
            foreach (TrailGhost ghost in ghosts)
                ghost.CopyUv(currentMesh);
            uvRefreshRequested = false;
        }
    }

    void Record()
    {
        Vector3 d = drift * Time.deltaTime;
        if (d != Vector3.zero)
        {
            foreach (TransformSample sample in samples)
                sample.position += d;
        }
        samples.Add(new TransformSample(ownTransform));
        // The oldest kept sample is the last one older than the cutoff.
        float cutoff = Time.time - duration;
        while (samples.Count > 2 && samples[1].time < cutoff)
            samples.RemoveAt(0);
    }

    void Place()
    {
        int i = 0;
        if (ownRenderer.enabled)
        {
            if (!(duration > 0f))
                PlaceStacked(ref i);
            else if (mode == TrailMode.History)
                PlaceFromHistory(ref i);
            else if (mode == TrailMode.Projected)
                PlaceProjected(ref i);
        }
        for (int k = i; k < ghosts.Count; ++k)
            ghosts[k].Hide();
    }

    void PlaceFromHistory(ref int i)
    {
        float step = duration / ghostCount;
        float acc = 0f;
        for (int j = samples.Count - 2; j >= 0; --j)
        {
            TransformSample newer = samples[j + 1];
            TransformSample older = samples[j];
            float dt = newer.time - older.time;
            if (acc + dt >= step)
                acc = PlaceSegment(newer, older, ref i);
            else
                acc += dt;
        }
    }

    void PlaceProjected(ref int i)
    {
        TransformSample a = new TransformSample(ownTransform);
        TransformSample b = new TransformSample(ownTransform);
        b.position += drift * duration;
        b.time -= duration;
        PlaceSegment(a, b, ref i);
    }

    // A zero span has no spacing: every ghost on the object, the fade kept
    // in the order of age.
    void PlaceStacked(ref int i)
    {
        TransformSample here = new TransformSample(ownTransform);
        for (; i < ghosts.Count; ++i)
        {
            TrailGhost g = ghosts[i];
            TransformSample.PlaceBetween(g.transform, here, here, 0f);
            g.transform.position += ghostOffset;
            SetGhostAlpha(g, (float)i / ghosts.Count);
            g.Show();
        }
    }

    // Places the ghosts whose times fall between a (newer) and b (older);
    // gives how far past b the last of them lies.
    float PlaceSegment(TransformSample a, TransformSample b, ref int i)
    {
        float step = duration / ghostCount;
        float span = a.time - b.time;
        float now = Time.time;
        float t = now - i * step;
        int k = Mathf.Clamp(Mathf.FloorToInt((t - b.time) / step) + 1, 0, ghosts.Count - i);
        for (int n = 0; n < k; ++n)
        {
            t = now - i * step;
            float f = Mathf.Max((a.time - t) / span, 0f);
            TrailGhost g = ghosts[i];
            TransformSample.PlaceBetween(g.transform, a, b, f);
            g.transform.position += ghostOffset;
            SetGhostAlpha(g, i * step / duration);
            g.Show();
            ++i;
        }
        return t - b.time;
    }

    // x is the ghost's age as a fraction of the trail: 0 gets opacity.
    void SetGhostAlpha(TrailGhost g, float x)
    {
        Interpolation.EasingFunction curve = Interpolation.EasingFor(FadeCurve(fade));
        g.SetAlpha(curve(0f, 1f, 1f - x, 1f) * opacity);
    }

    static EasingKind FadeCurve(TrailFade fade)
    {
        switch (fade)
        {
            case TrailFade.Linear: return EasingKind.Linear;
            case TrailFade.Exponential: return EasingKind.ExpoIn;
            default: return EasingKind.CircIn;
        }
    }
}
