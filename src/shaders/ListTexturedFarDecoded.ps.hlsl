// ListTexturedFar for a movie frame still in its decoded form: the weighted
// decoded texels converted.
#define DECODED_FRAME
#define UNTURNED_CELLS 3
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(converted(readSourceCellsUnturned(v.uv), v), v);
}
