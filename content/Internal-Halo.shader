// Halos: each disc's vertex colour weighted by the halo falloff texture's
// alpha and added to the frame. The discs are tested against depth but
// never hide what comes after them.
Shader "Hidden/Internal-Halo" {
  SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
    Pass {
      Cull Off
      ZWrite Off
      Lighting Off
      Fog { Mode Off }
      Blend One One
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_HaloFalloff] { combine primary * texture alpha }
    }
  }
}
