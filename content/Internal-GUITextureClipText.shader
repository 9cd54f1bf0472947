// Immediate-mode GUI text: the material's "_Color", covered by the font
// texture's alpha and cut by the GUI clip texture; blended over the frame
// without depth and from both sides.
Shader "Hidden/Internal-GUITextureClipText" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Pass {
      Cull Off
      ZTest Always
      ZWrite Off
      Lighting Off
      Blend SrcAlpha OneMinusSrcAlpha
      Color [_Color]
      SetTexture [_MainTex] { combine primary, texture * primary }
      SetTexture [_GUIClipTexture] { combine previous, previous * texture }
    }
  }
}
