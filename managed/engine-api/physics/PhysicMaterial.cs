using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // How two materials' values combine; the larger mode of the two wins.
    public enum MaterialCombineMode
    {
        Average = 0,
        Minimum = 1,
        Multiply = 2,
        Maximum = 3,
    }

    // A surface's friction and bounce, with a second friction pair along
    // frictionDirection2. Its values are generated properties.
    public partial class PhysicMaterial : Object
    {
        public PhysicMaterial()
        {
            Internal_CreateDynamicsMaterial(this, null);
        }

        public PhysicMaterial(string name)
        {
            Internal_CreateDynamicsMaterial(this, name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateDynamicsMaterial(PhysicMaterial mat, string name);

        // A second name of bounciness.
        public float bouncyness
        {
            get { return bounciness; }
            set { bounciness = value; }
        }

        // A second name of frictionDirection2.
        public Vector3 frictionDirection
        {
            get { return frictionDirection2; }
            set { frictionDirection2 = value; }
        }
    }
}
