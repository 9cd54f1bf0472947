Shader "Corpus/Fallback" {
SubShader { Pass { } }
Fallback "Diffuse"
Category {
    // Still applies to the whole shader; the number is ignored.
    Fallback "VertexLit", 2
    Dependency "BaseMapShader" = "Corpus/BaseMap"
}
Dependency "Details" = "Corpus/Details"
}
