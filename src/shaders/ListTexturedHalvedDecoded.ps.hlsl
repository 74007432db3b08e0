// ListTexturedHalved for a movie frame still in its decoded form: the mean of
// the decoded texels (all inside the frame) converted.
#define DECODED_FRAME
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(converted(float4(readSourceHalved(v.uv).rgb, 1), v), v);
}
