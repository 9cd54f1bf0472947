// Programs and their sub-programs, for the OpenGL ES 2.0 platform.
Shader "Corpus/Programs" {
SubShader {
    Pass {
        Program "vp" {
            SubProgram "gles " {
                Keywords { "SPOT" "SHADOWS_SCREEN" "CORPUS_OWN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "nothing" texcoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_Color]
                Float 5 [_Scale]
                Matrix 6 [_Object2World] 3
                ConstBuffer "$Globals" 64
                Vector 0 [_InBuffer]
                Matrix 16 [_BufferMatrix]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D
                SetTexture [_Second] Cube
                SetTexture [_Third] 2D
                "!!GLES
#ifdef VERTEX
void main() { gl_Position = _glesVertex; }
#endif"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" }
                "!!ARBvp1.0 skipped"
            }
            SubProgram "opengl gles glesdesktop " {
                "!!GLES used: 'gles ' is in the string"
            }
            SubProgram {
                Keywords { }
                "!!GLES no platform string"
            }
        }
        Program "fp" {
            SubProgram "glesdesktop " { "!!GLES skipped: 'gles ' with the space is not in 'glesdesktop '" }
        }
    }
}
}
