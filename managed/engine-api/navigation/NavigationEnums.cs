namespace OrrexEngine
{
    // How far a planned path reaches.
    public enum NavMeshPathStatus
    {
        PathComplete = 0,
        // It ends at the reachable point nearest the target.
        PathPartial = 1,
        PathInvalid = 2,
    }

    // The kind of an off-mesh link, as the mesh stores it.
    public enum OffMeshLinkType
    {
        LinkTypeManual = 0,
        LinkTypeDropDown = 1,
        LinkTypeJumpAcross = 2,
    }
}
