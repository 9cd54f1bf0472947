// The copy of image effects: the source texture as it is, over everything
// already drawn, without writing depth.
Shader "Hidden/BlitCopy" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
}
