namespace OrrexEngine
{
    // What the pointer is over through one camera: a game object, and the
    // camera that saw it. Set only while both are alive.
    internal struct MouseHit
    {
        public GameObject target;
        public Camera camera;

        public bool isSet
        {
            get { return target != null && camera != null; }
        }

        // Objects without a receiver of the message are fine.
        public void SendMessage(string name)
        {
            target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver);
        }

        public static bool Compare(MouseHit a, MouseHit b)
        {
            return a.target == b.target && a.camera == b.camera;
        }
    }
}
