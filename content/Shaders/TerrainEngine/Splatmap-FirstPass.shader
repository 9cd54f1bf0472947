// The terrain's first splat pass, unlit so frames can be checked colour for
// colour: the sum of splats 0 to 3, each weighted by its channel of the
// control map. It also carries the base map for patches drawn in one pass.
Shader "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass" {
  Properties {
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    _MainTex ("BaseMap (RGB)", 2D) = "white" {}
  }
  SubShader {
    Tags { "SplatCount" = "4" "Queue" = "Geometry-100" "RenderType" = "Opaque" }
    Pass {
      Cull Off
      Lighting Off
      Fog { Mode Off }
      Program "vp" {
        SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Control_ST;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
varying highp vec2 control;
varying highp vec4 uv01;
varying highp vec4 uv23;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  highp vec2 uv = _glesMultiTexCoord0.xy;
  control = uv * _Control_ST.xy + _Control_ST.zw;
  uv01 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
  uv23 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
varying highp vec2 control;
varying highp vec4 uv01;
varying highp vec4 uv23;
void main() {
  lowp vec4 weights = texture2D(_Control, control);
  lowp vec3 colour = weights.r * texture2D(_Splat0, uv01.xy).rgb;
  colour += weights.g * texture2D(_Splat1, uv01.zw).rgb;
  colour += weights.b * texture2D(_Splat2, uv23.xy).rgb;
  colour += weights.a * texture2D(_Splat3, uv23.zw).rgb;
  gl_FragColor = vec4(colour, 1.0);
}
#endif
"
        }
      }
    }
  }
}
