// The camera's depth-and-normals texture: the view-space normal projected
// stereographically into red and green, the depth over the far plane in
// blue and alpha as a 16-bit fraction.
Shader "Hidden/Camera-DepthNormalTexture" {
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Fog { Mode Off }
      Program "vp" {
        SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 nz;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  nz.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
  nz.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
varying highp vec4 nz;
void main() {
  highp vec2 normal = nz.xy / (nz.z + 1.0) / 1.7777 * 0.5 + 0.5;
  highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(nz.w, 0.0, 0.999));
  depth.x -= depth.y / 255.0;
  gl_FragColor = vec4(normal, depth);
}
#endif
"
        }
      }
    }
  }
}
