Shader "Corpus/Passes" {
SubShader {
    UsePass "Corpus/Inheritance/FIRST"
    GrabPass { }
    GrabPass {
        Name "Grab"
        "_GrabTexture"
        Tags { "LightMode" = "Always" "LightMode" = "Vertex" }
    }
    Pass { Name "Normal" }
}
}
