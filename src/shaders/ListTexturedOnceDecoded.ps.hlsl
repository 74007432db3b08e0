// ListTexturedOnce for a movie frame still in its decoded form: one filtered
// read of the decoded texels per pixel, converted.
#define DECODED_FRAME
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(converted(readSourceOnce(v.uv), v), v);
}
