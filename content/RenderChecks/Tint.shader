// The texture times the material's "_Color", unlit, over everything: the
// image effects' blit.
Shader "RenderChecks/Tint" {
  Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Tint", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      ZTest Always
      ZWrite Off
      Cull Off
      Lighting Off
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }
    }
  }
}
