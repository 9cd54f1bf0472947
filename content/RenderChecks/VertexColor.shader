// Each vertex's colour, unlit and opaque, both sides.
Shader "RenderChecks/VertexColor" {
  SubShader {
    Pass {
      Cull Off
      Lighting Off
      BindChannels { Bind "Vertex", vertex Bind "Color", color }
    }
  }
}
