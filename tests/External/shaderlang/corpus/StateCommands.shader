// Every render-state command.
Shader "Corpus/StateCommands" {
SubShader {
    Pass {
        ZTest Never
        ZWrite Off
        Cull Off
        Blend SrcAlpha OneMinusSrcAlpha
        BlendOp RevSub
        ColorMask RGB
        AlphaTest Greater [_Cutoff]
        Offset -1, -1
        Lighting On
        SeparateSpecular On
        AlphaToMask On
        ColorMaterial AmbientAndDiffuse
        Color [_Tint]
        Material {
            Diffuse [_Color]
            Ambient (0.5, 0.5, 0.5, 1)
            Specular ([_SpecR], 0.25, [_SpecB])
            Emission (0, 0, 0, 0)
            Shininess [_Shininess]
        }
        Fog {
            Mode Linear
            Color (0.5, 0.5, 0.5, 1)
            Density 0.25
            Range 10, [_FogEnd]
        }
    }
    Pass {
        ZTest Always
        ZTest Off
        Blend DstColor Zero, One One
        BlendOp Min, Max
        ColorMask 0
        AlphaTest Off
        Offset 0, 0.5
        Cull Front
        ColorMaterial Emission
        Color (1, 0, 0)
        Fog { Mode Off }
    }
    Pass {
        ZTest Less
        ZTest Equal
        ZTest NotEqual
        ZTest GEqual
        ZTest True
        AlphaTest LEqual 0.5
        AlphaTest Off
        Blend Off
        Blend ConstantColor OneMinusConstantAlpha
        Fog { Mode Global Density [_Density] }
    }
}
}
