// The game's sprites: the atlas texel as it is, blended over what is behind
// it by its alpha, both faces drawn. One pass without a light mode, so every
// render loop draws it alike.
Shader "Orrex/Game Sprite" {
  Properties { _MainTex ("Atlas", 2D) = "white" {} }
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      Cull Off
      ZWrite Off
      Lighting Off
      Blend SrcAlpha OneMinusSrcAlpha
      SetTexture [_MainTex] { combine texture }
    }
  }
}
