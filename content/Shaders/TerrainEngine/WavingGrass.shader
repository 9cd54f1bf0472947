// Detail grass quads: the atlas texture times the vertex colour, cut where
// its alpha is at or below _Cutoff. The vertex alpha is the sway weight (0 at
// the root, 1 at the tip); the alpha that reaches the texture is the fade
// with distance, full up to half the squared view distance, 0 at the view
// distance. Unlit, so frames compare colour for colour.
Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
  Properties {
    _MainTex ("Detail atlas", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Float) = 0.375
  }
  SubShader {
    Tags { "Queue" = "Geometry+200" "IgnoreProjector" = "True" "RenderType" = "Grass" }
    Pass {
      Cull Off
      Lighting Off
      Program "vp" {
        SubProgram "gles " {
          "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform highp vec4 _WaveAndDistance;
uniform highp vec4 _CameraPosition;
varying mediump vec2 xlv_uv;
varying lowp vec4 xlv_color;
void main() {
  highp vec4 position = _glesVertex;
  // x wave time, y speed, z amount, w squared view distance
  highp float phase = _WaveAndDistance.x * (1.0 + _WaveAndDistance.y) * 200.0 + dot(position.xz, vec2(0.4, 0.3));
  highp float sway = _WaveAndDistance.z * 0.05 * _glesColor.a;
  position.xz += vec2(sin(phase), cos(phase * 0.8)) * sway;
  highp vec3 toCamera = position.xyz - _CameraPosition.xyz;
  highp float fade = clamp(2.0 * (_WaveAndDistance.w - dot(toCamera, toCamera)) * _CameraPosition.w, 0.0, 1.0);
  xlv_uv = _glesMultiTexCoord0.xy;
  xlv_color = vec4(_glesColor.rgb, fade);
  gl_Position = glstate_matrix_mvp * position;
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
