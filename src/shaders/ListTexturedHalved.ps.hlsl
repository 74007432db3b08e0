// Textured vertex lists drawn halving the image exactly, unturned, with every
// pixel centre on the corner of two by two texels: their mean, unfiltered.
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(readSourceHalved(v.uv), v);
}
