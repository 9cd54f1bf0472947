// Lens flares: the flare texture times each element's vertex colour, added
// to the frame. Flares lie over everything, from either side, and fade in
// fog by their own brightness.
Shader "Hidden/Internal-Flare" {
  Properties {
    _FlareTexture ("Flare Texture", 2D) = "black" {}
  }
  SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
    Pass {
      Cull Off
      ZTest Always
      ZWrite Off
      Lighting Off
      Fog { Mode Off }
      Blend One One
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_FlareTexture] { combine texture * primary }
    }
  }
}
