// The download check's quad: its texture as it is, unlit.
Shader "WebChecks/Unlit" {
  Properties {
    _MainTex ("Texture", 2D) = "white" {}
  }
  SubShader {
    Pass {
      Cull Off
      Lighting Off
      SetTexture [_MainTex] { combine texture }
    }
  }
}
