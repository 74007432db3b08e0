// ListTexturedTexel for a movie frame still in its decoded form: the texel
// under the pixel converted as the input conversion pass converts it.
// Drawn opaque and without a blend mode into a target of the working format,
// the target rounds it once as the pass's target would have, so the draw gives
// exactly what drawing the converted frame gives.
#define DECODED_FRAME
#include "VertexList.hlsli"

float4 main(TexturedVertex v) : SV_Target
{
    return texturedOutput(converted(float4(readSourceTexel(v.uv).rgb, 1), v), v);
}
