// Immediate-mode GUI backgrounds, images, selections and carets: the texture
// times the vertex colour, its alpha cut by the GUI clip texture (whose
// coordinates come from the position); blended over the frame without
// depth and from both sides.
Shader "Hidden/Internal-GUITextureClip" {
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
      SetTexture [_GUIClipTexture] { combine previous, previous * texture }
    }
  }
}
