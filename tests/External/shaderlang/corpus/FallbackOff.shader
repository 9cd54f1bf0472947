Shader "Corpus/FallbackOff" {
Fallback Off
}
