namespace OrrexEngine
{
    // Casts its material onto what lies in its frustum. The properties come
    // from the manifest; any value is stored as given.
    public partial class Projector : Behaviour
    {
        public Projector()
        {
        }

        public bool legacyOrthographic { get { return orthographic; } set { orthographic = value; } }

        public float legacyOrthographicSize { get { return orthographicSize; } set { orthographicSize = value; } }
    }
}
