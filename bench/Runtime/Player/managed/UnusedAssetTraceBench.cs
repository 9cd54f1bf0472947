using System;
using System.Collections.Generic;
using OrrexEngine;

// The script whose components the unused-asset trace benchmark traces: a
// level above it, a nested class, arrays and a list, references among plain
// values, as the game's scripts hold them.
namespace OrrexUnusedAssetBench
{
    public class TracedBase : MonoBehaviour
    {
        public int level = 1;
        public GameObject owner;
        [SerializeField] private float hidden = 2;
        private int notStored = 3;

        public float Hidden() { return hidden + notStored; }
    }

    [Serializable]
    public class Slot
    {
        public GameObject target;
        public int count = 3;
        public Vector3 offset;
    }

    public class TracedScript : TracedBase
    {
        public float speed = 2.5f;
        public string label = "traced";
        public Vector3 home;
        public Color tint;
        public Texture2D art;
        [SerializeField] protected Material look;
        public Slot slot = new Slot();
        public Slot[] slots = { new Slot(), new Slot() };
        public List<GameObject> group = new List<GameObject>();
        public int[] steps = { 1, 2, 3 };
        public bool enabledAtStart = true;

        public Material Look() { return look; }
    }
}
