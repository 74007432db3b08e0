// ListTexturedDecoded for an affine draw whose every pixel's footprint is
// 2 cells across and down: the same mean of the decoded texels, converted.
#define DECODED_FRAME
#define FOOTPRINT_CELLS 2
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(converted(readSourceCells(v.uv), v), v);
}
