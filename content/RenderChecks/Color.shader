// One unlit colour, the material's "_Color", on both rendering paths.
Shader "RenderChecks/Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Cull Off
      Lighting Off
      Color [_Color]
    }
  }
}
