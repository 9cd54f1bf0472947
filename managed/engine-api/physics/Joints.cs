namespace OrrexEngine
{
    // A joint ties its game object's body to connectedBody, or to the world
    // without one. The settings of every joint class are generated
    // properties; setters reach a live kit joint and otherwise only store.
    public partial class Joint : Component
    {
        public Joint()
        {
        }
    }

    // Turns about its axis, with a spring, a motor and limits behind their
    // switches.
    public partial class HingeJoint : Joint
    {
        public HingeJoint()
        {
        }
    }

    // Pulls the anchors back within a distance range.
    public partial class SpringJoint : Joint
    {
        public SpringJoint()
        {
        }
    }

    // Holds the bodies where they are: all motion locked.
    public class FixedJoint : Joint
    {
        public FixedJoint()
        {
        }
    }

    // A ball and socket with a twist range and two swing ranges.
    public partial class CharacterJoint : Joint
    {
        public CharacterJoint()
        {
        }
    }

    // Every degree of freedom locked, limited or free, with drives towards
    // targets and projection.
    public partial class ConfigurableJoint : Joint
    {
        public ConfigurableJoint()
        {
        }
    }
}
