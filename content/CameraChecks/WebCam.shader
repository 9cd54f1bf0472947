// The camera texture check's shader: the texture times "_Color", unlit, on
// both rendering paths.
Shader "CameraChecks/WebCam" {
  Properties {
    _Color ("Color", Color) = (1, 1, 1, 1)
    _MainTex ("Texture", 2D) = "white" {}
  }
  SubShader {
    Pass {
      Cull Off
      Lighting Off
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }
    }
  }
}
