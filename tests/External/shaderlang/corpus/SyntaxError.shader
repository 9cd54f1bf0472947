Shader "Corpus/SyntaxError" {
SubShader {
    Pass {
        SetTexture [_MainTex]
        ZWrite Off
    }
}
}
