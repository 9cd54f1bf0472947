// The camera's depth texture: opaque and cut-out objects write their depth;
// the colour written does not matter, the texture is the depth buffer.
Shader "Hidden/Camera-DepthTexture" {
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Fog { Mode Off }
      Color (1, 1, 1, 1)
    }
  }
  SubShader {
    Tags { "RenderType" = "TransparentCutout" }
    Pass {
      Fog { Mode Off }
      Color (1, 1, 1, 1)
    }
  }
}
