// The game's sprites: the atlas texel tinted by the vertex colour, blended
// over what is behind it by its alpha, both faces drawn. A quad without
// colours draws its texels as they are. One pass without a light mode, so
// every render loop draws it alike.
Shader "Orrex/Game Sprite" {
  Properties { _MainTex ("Atlas", 2D) = "white" {} }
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
