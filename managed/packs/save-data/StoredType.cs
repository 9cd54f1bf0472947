using System;
using OrrexEngine;

namespace OrrexSaveData
{
    // What a record's type header says, and what a load asks for: the
    // collection kind (None for a single value), the element key (read only
    // after a list's kind) and the type key (for an array, its element's).
    internal struct StoredType
    {
        internal readonly byte kind;
        internal readonly byte elementKey;
        internal readonly byte typeKey;

        internal StoredType(byte kind, byte elementKey, byte typeKey)
        {
            this.kind = kind;
            this.elementKey = elementKey;
            this.typeKey = typeKey;
        }

        internal static StoredType Single(byte key)
        {
            return new StoredType(TypeKeys.None, TypeKeys.None, key);
        }

        internal static readonly StoredType BoolArray = new StoredType(TypeKeys.Array, TypeKeys.None, TypeKeys.Bool);
        internal static readonly StoredType IntList = new StoredType(TypeKeys.List, TypeKeys.Int32, TypeKeys.Int32);

        internal bool Matches(StoredType other)
        {
            return kind == other.kind && elementKey == other.elementKey && typeKey == other.typeKey;
        }

        // The key of a single value's type; false for a type with none.
        internal static bool ForSingle(Type type, out StoredType stored)
        {
            byte key;
            if (type == typeof(bool))
                key = TypeKeys.Bool;
            else if (type == typeof(int))
                key = TypeKeys.Int32;
            else if (type == typeof(string))
                key = TypeKeys.String;
            else if (type == typeof(Vector3))
                key = TypeKeys.Vector3;
            else if (type == typeof(Texture2D))
                key = TypeKeys.Texture2D;
            else
            {
                stored = default(StoredType);
                return false;
            }
            stored = Single(key);
            return true;
        }

        public override string ToString()
        {
            if (kind == TypeKeys.None)
                return TypeKeys.SingleName(typeKey);
            return TypeKeys.CollectionName(kind) + " of " + TypeKeys.SingleName(typeKey);
        }

        // The text of a requested type that has no key.
        internal static string NoKey(Type type)
        {
            return "the type " + type.FullName + " has no key (stored are bool, int32, string, Vector3, Texture2D, " +
                   "bool arrays and int32 lists)";
        }
    }
}
