namespace OrrexEngine
{
    // What a clip, a state or a curve end does past the end of its time
    // range. Once and Clamp are one mode.
    public enum WrapMode
    {
        // The component's mode for a clip; a state runs on and ends at the range end.
        Default = 0,
        Once = 1,
        Clamp = 1,
        Loop = 2,
        PingPong = 4,
        // Holds the last pose without ending.
        ClampForever = 8,
    }

    // Which other states a play stops or fades out: those of the played
    // state's layer, or all.
    public enum PlayMode
    {
        StopSameLayer = 0,
        StopAll = 4,
    }

    // When a queued play starts: once the playing states are done, or at once.
    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 2,
    }

    // How a state's curves combine with the others'.
    public enum AnimationBlendMode
    {
        Blend = 0,
        Additive = 1,
    }

    // When an animation plays: always, while a renderer below it is seen,
    // while the box of its clips is seen, or while localBounds is seen.
    public enum AnimationCullingType
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
        BasedOnClipBounds = 2,
        BasedOnUserBounds = 3,
    }

    // The older play modes, which Play passes on as they are: Queue plays
    // after the others, as PlayQueued does.
    public enum AnimationPlayMode
    {
        Stop = 0,
        Queue = 1,
        Mix = 2,
    }
}
