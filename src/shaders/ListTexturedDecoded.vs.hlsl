// Textured vertex lists of a movie frame still in its decoded form: the
// textured vertex with the frame's conversion for the pixel shader.
#define VERTEX_SHADER
#define DECODED_FRAME
#include "VertexList.hlsli"

TexturedVertex main(float3 position : POSITION, float2 uv : TEXUV, float vertexAlpha : COLOR)
{
    TexturedVertex o;
    o.position = project(position);
    o.uv = uv;
    o.alpha = vertexAlpha * alpha;
    setConversion(o);
    return o;
}
