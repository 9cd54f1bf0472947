using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Property values that override a material's for the renderer they are
    // given to; the renderer keeps a copy. The native block lives as long as
    // this object.
    public partial class MaterialPropertyBlock
    {
#pragma warning disable 169, 649
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        public MaterialPropertyBlock()
        {
            InitBlock();
        }

        ~MaterialPropertyBlock()
        {
            DestroyBlock();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitBlock();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyBlock();

        public void AddFloat(string name, float value)
        {
            AddFloat(Shader.PropertyToID(name), value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddFloat(int nameID, float value);

        public void AddVector(string name, Vector4 value)
        {
            AddVector(Shader.PropertyToID(name), value);
        }

        public void AddColor(string name, Color value)
        {
            AddColor(Shader.PropertyToID(name), value);
        }

        public void AddMatrix(string name, Matrix4x4 value)
        {
            AddMatrix(Shader.PropertyToID(name), value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();
    }
}
