// GUI textures and DrawGUITexture: the texture times the vertex colour,
// doubled, so that the default grey of 0.5 shows the texture as it is;
// blended over the frame without depth and from both sides.
Shader "Hidden/Internal-GUITexture" {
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
      SetTexture [_MainTex] { combine texture * primary double }
    }
  }
}
