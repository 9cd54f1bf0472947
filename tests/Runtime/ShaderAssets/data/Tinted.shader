Shader "Tinted" {
	Properties { _Color ("Tint", Color) = (1, 1, 1, 1) _MainTex ("Tex", 2D) = "white" {} }
	SubShader { Pass { SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } }
}
