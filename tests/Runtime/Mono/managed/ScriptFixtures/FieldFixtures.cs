using System;
using System.Collections.Generic;
using OrrexEngine;

// Scripts whose stored fields the script field transfer tests write, read,
// remap and describe. Values set here are what the hand-written byte
// fixtures expect.
namespace ScriptFixtures
{
    public enum ByteEnum : byte { Zero, One, Two }
    public enum IntEnum { Low = -2, High = 70000 }
    public enum ShortEnum : short { A, B }

    public class BoolThenInt : MonoBehaviour
    {
        public bool flag = true;
        public int number = 7;
    }

    public class SampleKinds : MonoBehaviour
    {
        public bool flag = true;
        public int number = 7;
        public string text = "abc";
        public List<int> list = MakeList();

        static List<int> MakeList()
        {
            List<int> list = new List<int>(8);
            list.Add(1);
            list.Add(2);
            list.Add(3);
            return list;
        }
    }

    public class ValueKinds : MonoBehaviour
    {
        public double precise = 0.1;
        public Matrix4x4 matrix = Numbered();
        public Color32 tint = new Color32(1, 2, 3, 4);
        public LayerMask mask = 0x105;
        public ByteEnum small = ByteEnum.Two;
        public IntEnum large = IntEnum.High;
        public Vector3 position = new Vector3(1, 2, 3);
        public Bounds box = new Bounds(new Vector3(1, 2, 3), new Vector3(8, 10, 12));
        public int tail = 9;

        // Element (row, column) holds 1 + 4 * row + column, so row-by-row
        // storage counts up from 1.
        static Matrix4x4 Numbered()
        {
            Matrix4x4 m = new Matrix4x4();
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    m[row, column] = 1 + 4 * row + column;
            return m;
        }
    }

    public class Privacy : MonoBehaviour
    {
        private int hidden = 1;
        [SerializeField] private int shown = 2;
        protected int family = 3;
        internal int assembly = 4;
        protected internal int either = 5;
        [DerivedSerializeField] private int derivedAttribute = 6;
        public const int constant = 7;
        public static int shared = 8;
        public readonly int fixedValue = 9;
        [NonSerialized] public int skipped = 10;
        public int visible = 11;

        public int Sum() { return hidden + shown + family + assembly + either + derivedAttribute; }
    }

    public class DerivedSerializeFieldAttribute : SerializeField
    {
    }

    [SerializePrivateVariables]
    public class PrivateAll : MonoBehaviour
    {
        private int first = 1;
        protected float second = 2;

        public float Sum() { return first + second; }
    }

    public class DerivedFromPrivateAll : PrivateAll
    {
        private int own = 3;
        public int open = 4;

        public int Own() { return own; }
    }

    public class BaseFieldScript : MonoBehaviour
    {
        public int baseValue = 1;
    }

    public class DerivedFieldScript : BaseFieldScript
    {
        public int derivedValue = 2;
    }

    public class ShortEnumField : MonoBehaviour
    {
        public int before = 1;
        public ShortEnum unsupported = ShortEnum.B;
        public ShortEnum[] unsupportedArray = new ShortEnum[2];
        public int after = 2;
    }

    public class SkippedKinds : MonoBehaviour
    {
        public double[] doubles = { 1, 2 };
        public Bounds[] boxes = new Bounds[1];
        public short small = 3;
        public long wide = 4;
        public object anything = 5;
        public int[,] grid = new int[1, 1];
        public Dictionary<int, int> map = new Dictionary<int, int>();
        public int[][] jagged = new int[1][];
        public UserStruct structure;
        public Unmarked unmarked = new Unmarked();
        public System.Random random = new System.Random();
        public int kept = 6;
    }

    public struct UserStruct
    {
        public int x;
    }

    public class Unmarked
    {
        public int x = 1;
    }

    [Serializable]
    public class Item
    {
        public int a;
        public float b;
        public string c;
        public bool d;
    }

    public class NullKinds : MonoBehaviour
    {
        public string text;
        public int[] numbers;
        public Item item;
        public List<int> list;
        public Item[] items;
        public List<Item> itemList;
        public AnimationCurve curve;
    }

    public class CurveField : MonoBehaviour
    {
        public AnimationCurve curve = new AnimationCurve(new Keyframe(1, 2), new Keyframe(0, 1));
        public AnimationCurve[] skipped = new AnimationCurve[1];
        public int tail = 3;
    }

    [Serializable]
    public class SelfHolder
    {
        public int value = 1;
        public SelfHolder self;
        public int after = 2;
    }

    public class SelfField : MonoBehaviour
    {
        public SelfHolder holder;
    }

    [Serializable]
    public class TreeNode
    {
        public int value;
        public TreeNode[] children = new TreeNode[0];

        // levels nodes, one below the other; value is the node's level (1 at the top).
        public static TreeNode[] Chain(int levels)
        {
            TreeNode[] top = new TreeNode[0];
            for (int level = levels; level >= 1; --level)
            {
                TreeNode node = new TreeNode();
                node.value = level;
                node.children = top;
                top = new TreeNode[] { node };
            }
            return top;
        }
    }

    public class SelfArray : MonoBehaviour
    {
        public TreeNode[] roots = TreeNode.Chain(10);
    }

    [Serializable] public class Level1 { public int a = 1; public Level2 next; public int b = 101; }
    [Serializable] public class Level2 { public int a = 2; public Level3 next; public int b = 102; }
    [Serializable] public class Level3 { public int a = 3; public Level4 next; public int b = 103; }
    [Serializable] public class Level4 { public int a = 4; public Level5 next; public int b = 104; }
    [Serializable] public class Level5 { public int a = 5; public Level6 next; public int b = 105; }
    [Serializable] public class Level6 { public int a = 6; public Level7 next; public int b = 106; }
    [Serializable] public class Level7 { public int a = 7; public Level8 next; public int b = 107; }
    [Serializable] public class Level8 { public int a = 8; public Level9 next; public int b = 108; }
    [Serializable] public class Level9 { public int a = 9; }

    public class NineLevels : MonoBehaviour
    {
        public Level1 first;
        public int tail = 10;
    }

    public class Lists : MonoBehaviour
    {
        public List<Vector3> points = MakePoints();
        public byte[] bytes = { 1, 2, 3, 4, 5 };
        public bool[] flags = { true, false, true };
        public string[] names = { "a", null, "bcd" };
        public List<Item> items = new List<Item>();

        static List<Vector3> MakePoints()
        {
            List<Vector3> points = new List<Vector3>(4);
            points.Add(new Vector3(1, 2, 3));
            points.Add(new Vector3(4, 5, 6));
            return points;
        }
    }

    public class References : MonoBehaviour
    {
        public Transform target;
        public GameObject[] objects = new GameObject[0];
        public List<Transform> transforms = new List<Transform>();
        public References other;
    }

    public class OneInt : MonoBehaviour
    {
        public int value = 5;
        public int unstored { get { return m_Unstored; } set { m_Unstored = value; } }
        [NonSerialized] public int m_Unstored = 0;
    }

    public class TwoInts : MonoBehaviour
    {
        public int value = 5;
        public int extra = 6;
    }
}
