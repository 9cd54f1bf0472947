// Each combiner form.
Shader "Corpus/Combiners" {
SubShader {
    Pass {
        SetTexture [_MainTex]
        SetTexture [_A] { combine texture * primary double }
        SetTexture [_B] { combine previous lerp(texture) constant }
        SetTexture [_C] { combine texture, previous }
        SetTexture [_D] { combine one - texture }
        SetTexture [_E] { combine texture + primary quad }
        SetTexture [_F] { combine texture + - primary }
        SetTexture [_G] { combine texture - primary }
        SetTexture [_H] { combine texture dot3 primary }
        SetTexture [_I] { combine texture dot3rgba one - primary alpha }
        SetTexture [_J] { combine texture * constant + previous }
        SetTexture [_K] { combine texture * constant + - previous double }
        SetTexture [_L] { combine texture * constant alpha - previous }
        SetTexture [_M] { constantColor [_TintColor] combine constant * texture, texture alpha Matrix [_Rotation] }
        SetTexture [_N] { constantColor (0.5, 0.25, 1) }
    }
}
}
