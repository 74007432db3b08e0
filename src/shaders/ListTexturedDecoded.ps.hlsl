// ListTextured for a movie frame still in its decoded form: the footprint's
// mean of the decoded texels, converted once, so that a shrunk or turned frame
// is read where it is drawn, without a converted copy of the whole frame.
#define DECODED_FRAME
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(converted(readSource(v.uv), v), v);
}
