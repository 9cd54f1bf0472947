using System;
using System.Collections.Generic;
using System.Reflection.Emit;
using OrrexEngine;

// Code that only a compiler at run time could give: a generic instance over
// a value type that reflection names (the images' shared generic code runs
// it), then a method emitted at run time, which no image can hold. The
// script catches what that raises; a runtime that runs ahead-of-time code
// only must still end the player on it.
public class GenericByReflection : MonoBehaviour
{
    private struct Cell
    {
        public long key;
        public double weight;
    }

    void Start()
    {
        Type type = typeof(SortedDictionary<,>).MakeGenericType(typeof(Cell), typeof(Cell));
        Debug.Log("GenericByReflection: made " + Activator.CreateInstance(type).GetType().Name);
        try
        {
            DynamicMethod emitted = new DynamicMethod("Seven", typeof(int), Type.EmptyTypes);
            ILGenerator il = emitted.GetILGenerator();
            il.Emit(OpCodes.Ldc_I4_7);
            il.Emit(OpCodes.Ret);
            Debug.Log("GenericByReflection: emitted " + emitted.Invoke(null, null));
        }
        catch (Exception exception)
        {
            Debug.Log("GenericByReflection: caught " + exception.GetType().Name);
        }
    }
}
