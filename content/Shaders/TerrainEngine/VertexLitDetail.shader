// Detail meshes: the atlas texture times the vertex colour, cut where its
// alpha is at or below _Cutoff. They do not wave. Unlit, so frames compare
// colour for colour.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
  Properties {
    _MainTex ("Detail atlas", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Float) = 0.375
  }
  SubShader {
    Tags { "Queue" = "Geometry+200" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
    Pass {
      Lighting Off
      Program "vp" {
        SubProgram "gles " {
          "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 xlv_uv;
varying lowp vec4 xlv_color;
void main() {
  xlv_uv = _glesMultiTexCoord0.xy;
  xlv_color = _glesColor;
  gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying mediump vec2 xlv_uv;
varying lowp vec4 xlv_color;
void main() {
  lowp vec4 color = texture2D(_MainTex, xlv_uv) * xlv_color;
  if (color.a <= _Cutoff)
    discard;
  gl_FragColor = color;
}
#endif"
        }
      }
    }
  }
}
