// The built-in "Diffuse": the main texture times the main colour, lit per
// vertex by the lights the render loop sets and the ambient light.
Shader "Diffuse" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Material {
        Diffuse [_Color]
        Ambient [_Color]
      }
      Lighting On
      SetTexture [_MainTex] { combine texture * primary DOUBLE, texture * primary }
    }
  }
}
