// ListTexturedTexel for a movie frame still in its decoded form (YUY2, or
// opaque colour through the identity): the texel under the pixel converted as
// the input conversion pass converts it.
// Drawn opaque and without a blend mode, the target rounds it once as the
// pass's target would have, so the draw gives exactly what drawing the
// converted frame gives.
#include "VertexList.hlsli"

cbuffer Conversion : register(b1)
{
    row_major float4x4 transform;
    float4 offset;
};

float4 main(TexturedVertex v) : SV_Target
{
    return mul(transform, float4(readSourceTexel(v.uv).rgb, 1) + offset);
}
