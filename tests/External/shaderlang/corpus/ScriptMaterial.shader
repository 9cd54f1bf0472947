// The shader the graphics binding tests build materials from, and the text
// they build one from that is no shader at all (NotAShader).
Shader "Tests/Tint" { Properties { _Color ("Tint", Color) = (1, 1, 1, 1) _Cutoff ("Cutoff", Range(0, 1)) = 0.5 _MainTex ("Base", 2D) = "white" {} } SubShader { Tags { "Queue" = "Geometry" "Kind" = "Tinted" } Pass { Lighting Off SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } } }
