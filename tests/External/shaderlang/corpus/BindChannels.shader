Shader "Corpus/BindChannels" {
SubShader {
    BindChannels {
        Bind "Vertex", vertex
        Bind "normal", normal
    }
    Pass {
        BindChannels {
            Bind "Color", color
            Bind "texcoord", texcoord0
            Bind "texcoord1", texcoord1
            Bind "tangent", texcoord2
            Bind "TEXCOORD", texcoord
            Bind "normal", ATTR3
            // Invalid: no such channel, and position into the colour input.
            Bind "texcoord0", TEXCOORD0
            Bind "vertex", color
        }
    }
}
}
