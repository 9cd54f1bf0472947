// One property of every kind.
Shader "Corpus/Properties" {
Properties {
    _Color ("Main Color", Color) = (1, 0.5, 0.25, 1)
    _Rgb ("Three numbers", Color) = (0.1, 0.2, 0.3)
    _Offset ("Offset", Vector) = (1, 2, 3, 4)
    _FourFloats ("Float with four numbers", Float) = (5, 6, 7, 8)
    _Shininess ("Shininess", Float) = 0.078125
    _Cutoff ("Alpha cutoff", Range (0.01, 1)) = 0.5
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _Cube ("Reflection", Cube) = "_Skybox" { TexGen CubeReflect }
    _Volume ("Volume", 3D) = "gray" { Matrix [_VolumeMatrix] LightmapMode }
    _Kept ("Dimension in parentheses wins", Rect) = "black" { Cube }
    _Any ("Any", Any) = "" {}
}
SubShader { Pass { } }
}
