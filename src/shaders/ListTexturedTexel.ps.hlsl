// Textured vertex lists drawn at the image's own size, unturned, with every
// pixel centre on a texel centre: the texel itself, read without filtering.
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(readSourceTexel(v.uv), v);
}
