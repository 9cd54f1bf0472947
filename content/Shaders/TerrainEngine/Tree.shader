// Near trees: the prefab's mesh scaled by the tree's "_Scale" and bent by
// "_TerrainEngineBendTree" about its root, in the flat colour "_Color".
// Unlit. Its imposters are drawn with the shader the "BillboardShader" tag names.
Shader "Terrain/Tree" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "Queue" = "Geometry" "RenderType" = "Opaque" "BillboardShader" = "Hidden/TerrainEngine/TreeImposter" }
    Pass {
      Fog { Mode Off }
      Program "vp" {
        SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _Scale;
void main() {
  highp vec4 position = vec4(_glesVertex.xyz * _Scale.xyz, 1.0);
  gl_Position = glstate_matrix_mvp * (_TerrainEngineBendTree * position);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() {
  gl_FragColor = _Color;
}
#endif
"
        }
      }
    }
  }
}
