// Far trees: one camera-facing quad a tree, textured from the tree imposter
// texture. Every corner starts at the tree's root; the second uv moves it
// along the billboard camera's right and up, and the quad's half size (the
// uv's y) towards the camera, so the quad stands clear of a slope. The
// texture's v is 0 at the bottom corners and 1 at the top ones. Unlit.
Shader "Hidden/TerrainEngine/BillboardTree" {
  Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
  }
  SubShader {
    Tags { "Queue" = "Transparent-100" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
    Pass {
      Cull Off
      Fog { Mode Off }
      Program "vp" {
        SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraFront;
varying highp vec2 uv;
varying lowp vec4 tint;
void main() {
  highp vec4 corner = _glesVertex;
  corner.xyz += _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x
              + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y
              + _TreeBillboardCameraFront.xyz * abs(_glesMultiTexCoord0.y);
  gl_Position = glstate_matrix_mvp * corner;
  uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
  tint = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying highp vec2 uv;
varying lowp vec4 tint;
void main() {
  lowp vec4 texel = texture2D(_MainTex, uv);
  if (texel.a < 0.5)
    discard;
  gl_FragColor = texel * tint;
}
#endif
"
        }
      }
    }
  }
}
