// Text of the built-in font and of text meshes: the material's "_Color",
// covered by the font texture's alpha, blended over what is behind it. Both
// faces of a glyph draw, and text never hides what comes after it.
Shader "Orrex/Font" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      Cull Off
      ZWrite Off
      Lighting Off
      Blend SrcAlpha OneMinusSrcAlpha
      Color [_Color]
      SetTexture [_MainTex] { combine primary, texture * primary }
    }
  }
}
