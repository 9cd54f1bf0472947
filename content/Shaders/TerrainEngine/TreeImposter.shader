// A tree prototype's picture in the tree imposter texture: its mesh, bent by
// "_TerrainEngineBendTree", in the flat colour "_Color" with alpha 1, so the
// billboards' alpha test keeps the tree and drops the cleared background.
Shader "Hidden/TerrainEngine/TreeImposter" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "Queue" = "Geometry" }
    Pass {
      Cull Off
      Fog { Mode Off }
      Program "vp" {
        SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _TerrainEngineBendTree;
void main() {
  gl_Position = glstate_matrix_mvp * (_TerrainEngineBendTree * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() {
  gl_FragColor = vec4(_Color.rgb, 1.0);
}
#endif
"
        }
      }
    }
  }
}
