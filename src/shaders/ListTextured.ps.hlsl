// Textured vertex lists.
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(readSource(v.uv), v);
}
