// Immediate-mode GUI textures drawn unclipped: the texture times the vertex
// colour, blended over the frame without depth and from both sides.
Shader "Hidden/Internal-GUITextureBlit" {
  Properties {
    _MainTex ("Texture", 2D) = "white" {}
  }
  SubShader {
    Pass {
      Cull Off
      ZTest Always
      ZWrite Off
      Lighting Off
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
}
