// Textured vertex lists drawn where no pixel shrinks the image: one read per pixel.
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(readSourceOnce(v.uv), v);
}
