namespace OrrexEngine
{
    // The base of every collision shape; its settings are generated
    // properties.
    public partial class Collider : Component
    {
        public Collider()
        {
        }

        // The ray against this collider alone; false without a shape (a
        // disabled or inactive collider).
        public bool Raycast(Ray ray, out RaycastHit hitInfo, float distance)
        {
            return Internal_Raycast(this, ray, out hitInfo, distance);
        }
    }
}
