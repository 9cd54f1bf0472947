// The particle check's shader: each particle's vertex colour, unlit and
// opaque, both sides, in the transparent queue like real particles.
Shader "RenderChecks/ParticleColor" {
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      Cull Off
      Lighting Off
      ZWrite Off
      BindChannels { Bind "Vertex", vertex Bind "Color", color }
    }
  }
}
