// The effects check's projector material: magenta where the projector's
// matrix puts the point inside the texture square, nothing elsewhere.
Shader "RenderChecks/Projected" {
  SubShader {
    Tags { "Queue" = "Geometry" }
    Pass {
      Cull Off
      ZWrite Off
      Fog { Mode Off }
      Program "vp" {
        SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Projector;
varying highp vec4 projected;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  projected = _Projector * _glesVertex;
}
#endif
#ifdef FRAGMENT
varying highp vec4 projected;
void main() {
  highp vec2 uv = projected.xy / projected.w;
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
    discard;
  gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
"
        }
      }
    }
  }
}
