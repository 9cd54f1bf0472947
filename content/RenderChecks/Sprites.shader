// The sprite check's shader: the texture as it is on the forward path, and
// at half brightness on the vertex-lit path, so the two halves of the frame
// tell which subshader each camera drew with.
Shader "RenderChecks/Sprite" {
  Properties { _MainTex ("Sprite", 2D) = "white" {} }
  SubShader {
    Pass {
      Tags { "LightMode" = "ForwardBase" }
      Cull Off
      SetTexture [_MainTex] { combine texture }
    }
  }
  SubShader {
    Pass {
      Tags { "LightMode" = "Vertex" }
      Cull Off
      SetTexture [_MainTex] { constantColor (0.5, 0.5, 0.5, 1) combine texture * constant }
    }
  }
}
