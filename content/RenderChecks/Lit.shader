// The lighting check's shader: white under the fixed-function lights, so a
// quad shows the colour of the vertex lights and the ambient that reach it.
Shader "RenderChecks/Lit" {
  SubShader {
    Pass {
      Tags { "LightMode" = "Vertex" }
      Material { Diffuse (1,1,1,1) Ambient (1,1,1,1) }
      Lighting On
    }
  }
}
