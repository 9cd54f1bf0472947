// State and tags flow from Category to SubShader to Pass.
Shader "Corpus/Inheritance" {
Category {
    Tags { "Queue" = "Transparent" "RenderType" = "Opaque" }
    ZWrite Off
    Cull Front
    LOD 300
    SubShader {
        // The category's tags stay; new names are added.
        Tags { "Queue" = "Geometry" "IgnoreProjector" = "True" "IgnoreProjector" = "False" }
        Pass {
            Name "First"
            Tags { "LightMode" = "Always" }
            Cull Back
        }
        // Applies to every later pass of this subshader.
        Blend One One
        Pass { Name "second" }
        Pass {
            Lighting On
            Material { Diffuse (1, 1, 1, 1) }
        }
    }
}
SubShader {
    LOD 100
    Tags { RenderType = Transparent }
    Pass { }
}
}
