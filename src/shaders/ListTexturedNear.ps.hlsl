// Textured vertex lists drawn unturned, shrinking the image by less than 2:
// the footprint's two by two cells read from the three by three texels they
// weigh.
#define UNTURNED_CELLS 2
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(readSourceCellsUnturned(v.uv), v);
}
