// The built-in particle material's shader: the particle texture tinted by
// each particle's vertex colour, blended over what is behind it by its
// alpha. Both sides draw, and particles never hide what comes after them.
Shader "Orrex/Particle" {
  Properties {
    _MainTex ("Particle Texture", 2D) = "white" {}
  }
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      Cull Off
      ZWrite Off
      Lighting Off
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
}
