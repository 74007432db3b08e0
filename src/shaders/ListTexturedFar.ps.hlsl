// Textured vertex lists drawn unturned, shrinking the image by 3 to 4.5:
// the footprint's three by three cells read from the five by five texels they
// weigh.
#define UNTURNED_CELLS 3
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(readSourceCellsUnturned(v.uv), v);
}
