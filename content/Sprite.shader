// The sample's sprite: the texture as it is, blended over what is behind it
// by its alpha. One pass without a light mode, so the forward and the
// vertex-lit loops draw it alike.
Shader "Sample/Sprite" {
  Properties { _MainTex ("Sprite", 2D) = "white" {} }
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
