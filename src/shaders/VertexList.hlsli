// What the vertex-list shaders share: the constants written before each draw,
// the interpolated values, the supersampled texture read and the depth layers.
#include "BlendMode.hlsli"

cbuffer Constant : register(b0)
{
    row_major float4x4 projection;
    float alpha;
    int blend;
    row_major float4x4 normalWorld;
    float shine;
};

struct TexturedVertex
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD;
    float alpha : COLOR;
#ifdef DECODED_FRAME
    // The conversion, the same at every vertex: the pixel shader takes it
    // flat, where a constant buffer's would be loaded lane by lane at every
    // pixel by the software rasterizer.
    nointerpolation float4 transformRow0 : CONVERSION0;
    nointerpolation float4 transformRow1 : CONVERSION1;
    nointerpolation float4 transformRow2 : CONVERSION2;
    nointerpolation float4 transformRow3 : CONVERSION3;
    nointerpolation float4 conversionOffset : CONVERSION4;
#endif
};

#if defined(DECODED_FRAME) && defined(VERTEX_SHADER)
// The source is a movie frame still in its decoded form (YUY2 texels as U, Y,
// V, or opaque colour through the identity), converted as it is read with the
// input conversion's transform by rows and offset, bound at b1 of the vertex
// shader, which passes them on. The source's view reads alpha 1 everywhere,
// the border too, so a read carries in its alpha the share of its bilinear
// weights that fell inside the image (the border's colour is 0): the mean of
// such reads converts, the conversion being affine, to the mean of the
// converted texels with the border transparent.
cbuffer Conversion : register(b1)
{
    row_major float4x4 transform;
    float4 offset;
};

void setConversion(inout TexturedVertex o)
{
    o.transformRow0 = transform[0];
    o.transformRow1 = transform[1];
    o.transformRow2 = transform[2];
    o.transformRow3 = transform[3];
    o.conversionOffset = offset;
}
#endif

struct TexturedNormalVertex
{
    float4 position : SV_Position;
    float4 normal : NORMAL;
    float2 uv : TEXCOORD;
    float alpha : COLOR;
};

struct ColoredVertex
{
    float4 position : SV_Position;
    float4 color : COLOR;
};

struct ColoredNormalVertex
{
    float4 position : SV_Position;
    float4 normal : NORMAL;
    float4 color : COLOR;
};

float4 project(float3 position)
{
    return mul(projection, float4(position, 1));
}

// The normal in world space, with the shine in w.
float4 worldNormal(float3 normal)
{
    return float4(mul((float3x3)normalWorld, normalize(normal)), shine);
}

#ifndef VERTEX_SHADER
SamplerState sourceSampler : register(s0);
Texture2D<float4> source : register(t0);
Texture2D<float4> frameBuffer : register(t1);

#ifdef DECODED_FRAME
float4 sampleSource(float2 uv)
{
    float width, height;
    source.GetDimensions(width, height);
    const float2 size = float2(width, height);
    const float2 p = uv * size;
    const float2 inside = saturate(min(p + 0.5, size + 0.5 - p));
    return float4(source.SampleLevel(sourceSampler, uv, 0).rgb, inside.x * inside.y);
}

// A read (or a mean of reads) of the decoded frame converted, premultiplied,
// in the input conversion pass's own steps.
float4 converted(float4 read, TexturedVertex v)
{
    const float4x4 rows = float4x4(v.transformRow0, v.transformRow1, v.transformRow2, v.transformRow3);
    return mul(rows, float4(read.rgb + v.conversionOffset.rgb * read.a, read.a));
}
#else
float4 sampleSource(float2 uv)
{
    return source.SampleLevel(sourceSampler, uv, 0);
}
#endif

// The mean of the samples at the centres of n.x by n.y cells of the pixel's
// footprint, the parallelogram spanned by gx and gy around uv.
float4 footprintMean(float2 uv, float2 gx, float2 gy, int2 n)
{
    const float2 cx = gx / n.x, cy = gy / n.y;
    const float2 start = uv - (gx + gy) * 0.5 + (cx + cy) * 0.5;
    float4 sum = 0;
    for (int y = 0; y < n.y; ++y)
        for (int x = 0; x < n.x; ++x)
            sum += sampleSource(start + cx * x + cy * y);
    return sum / (n.x * n.y);
}

// One filtered sample where the texture is not shrunk, otherwise the mean of
// samples spread over the pixel's footprint so that shrinking does not alias.
// The single sample is the footprint's one cell, so neither case pays for the
// other where the GPU runs both sides of a branch. Images have one level and
// the samplers read the top level only, so every read is of level 0.
float4 readSource(float2 uv)
{
    float width, height;
    source.GetDimensions(width, height);
    const float2 gx = ddx(uv), gy = ddy(uv);
    const float2 f = float2(width, height) * (abs(gx) + abs(gy));
    const bool shrunk = f.x >= 1.05 || f.y >= 1.05;
    const int2 n = shrunk ? clamp(int2(trunc(f * 0.5 + 1.5)), 1, 16) : int2(1, 1);
    return footprintMean(uv, gx, gy, n);
}

#ifdef FOOTPRINT_CELLS
// readSource where the caller has counted the footprint's cells, the same at
// every pixel (an affine draw): FOOTPRINT_CELLS across and down. The count
// known here unrolls the loop, which the software rasterizer otherwise runs
// with a count of its own for every pixel, at a cost beyond that of the reads.
float4 readSourceCells(float2 uv)
{
    return footprintMean(uv, ddx(uv), ddy(uv), int2(FOOTPRINT_CELLS, FOOTPRINT_CELLS));
}
#endif

// readSource where the caller knows that nothing is shrunk: the same one
// read, without the footprint loop (a loop costs the software rasterizer
// dearly even when it runs once).
float4 readSourceOnce(float2 uv)
{
    const float2 gx = ddx(uv), gy = ddy(uv);
    return sampleSource(uv - (gx + gy) * 0.5 + (gx + gy) * 0.5);
}

// readSource where every pixel centre lies on a texel centre (the image at its
// own size, unturned, moved by whole pixels): the texel under the pixel. A
// filtered read there is meant to give the texel too, but the software
// rasterizer's rounded weights miss it by up to half a step of 8 bits, and it
// pays for the four reads it blends.
float4 readSourceTexel(float2 uv)
{
    uint width, height;
    source.GetDimensions(width, height);
    const int2 size = int2(width, height);
    const int2 texel = clamp(int2(floor(uv * float2(size))), int2(0, 0), size - 1);
    return source.Load(int3(texel, 0));
}

// readSource where the image is halved exactly, unturned, with every pixel
// centre on the common corner of two by two texels: the mean of the four,
// which the footprint's cells read at their centres. Four reads without
// filtering cost the software rasterizer less than one filtered read.
float4 readSourceHalved(float2 uv)
{
    uint width, height;
    source.GetDimensions(width, height);
    const int2 size = int2(width, height);
    const int2 texel = clamp(int2(floor(uv * float2(size) - 0.5)), int2(0, 0), max(size - 2, int2(0, 0)));
    return (source.Load(int3(texel, 0)) + source.Load(int3(texel + int2(1, 0), 0)) +
            source.Load(int3(texel + int2(0, 1), 0)) + source.Load(int3(texel + int2(1, 1), 0))) * 0.25;
}

#ifdef UNTURNED_CELLS
// UNTURNED_CELLS filtered reads along one axis, spread over the footprint f
// around p (texel-centre coordinates), weigh the TEXEL_SPAN texels from
// `first` on: each the sum of the reads' bilinear weights on it, 0 outside
// the size. The span covers footprints below 2 texels for two reads and below
// 4.5 for three.
#define TEXEL_SPAN (2 * UNTURNED_CELLS - 1)
void readWeights(float p, float f, int size, out int first, out float w[TEXEL_SPAN])
{
    const float step = f / UNTURNED_CELLS, p0 = p - step * (UNTURNED_CELLS - 1) * 0.5;
    first = int(floor(p0));
    [unroll] for (int i = 0; i < TEXEL_SPAN; ++i)
    {
        float sum = 0;
        [unroll] for (int k = 0; k < UNTURNED_CELLS; ++k)
            sum += max(1 - abs(p0 + step * k - (first + i)), 0);
        w[i] = first + i >= 0 && first + i < size ? sum : 0;
    }
}

// readSourceCells for an unturned draw, UNTURNED_CELLS cells across and down:
// the same mean of filtered reads, from the texels they weigh read unfiltered
// (which costs the software rasterizer about half as much). Texels outside
// the image weigh nothing, as the border does; a decoded frame's alpha is the
// share of the weights inside it.
float4 readSourceCellsUnturned(float2 uv)
{
    uint width, height;
    source.GetDimensions(width, height);
    const int2 size = int2(width, height);
    const float2 p = uv * float2(size) - 0.5;
    const float2 f = float2(size) * float2(abs(ddx(uv).x), abs(ddy(uv).y));
    int2 first;
    float wx[TEXEL_SPAN], wy[TEXEL_SPAN];
    readWeights(p.x, f.x, size.x, first.x, wx);
    readWeights(p.y, f.y, size.y, first.y, wy);
    float4 sum = 0;
    float across = 0, down = 0;
    [unroll] for (int y = 0; y < TEXEL_SPAN; ++y)
    {
        float4 row = 0;
        [unroll] for (int x = 0; x < TEXEL_SPAN; ++x)
            row += wx[x] * source.Load(int3(clamp(first + int2(x, y), int2(0, 0), size - 1), 0));
        sum += wy[y] * row;
        across += wx[y];
        down += wy[y];
    }
    const float reads = UNTURNED_CELLS * UNTURNED_CELLS;
#ifdef DECODED_FRAME
    return float4(sum.rgb, across * down) / reads;
#else
    return sum / reads;
#endif
}
#endif

// Blends with the target copy unless the mode is 0; false when nothing is drawn.
bool applyBlend(inout float4 color, float4 target)
{
    if (blend == 0)
        return true;
    if (color.a < 0.001)
        return false;
    color = blendMode(blend, color, target);
    return true;
}

// What a textured vertex-list shader writes for the colour it read, times the
// vertex alpha; with BLEND_MODES, blended with the target copy first when a
// mode asks for it.
float4 texturedOutput(float4 color, TexturedVertex v)
{
#ifdef BLEND_MODES
    if (blend != 0 && !applyBlend(color, frameBuffer.Load(int3(int2(v.position.xy), 0))))
        discard;
#endif
    return color * v.alpha;
}

#ifdef DEPTH_LAYERS
RWTexture2D<float> depthBuffer : register(u1);
RWTexture2D<float4> transparentBuffer : register(u2);
RWTexture2D<float> transparentDepthBuffer : register(u3);
#ifdef NORMAL_LAYERS
RWTexture2D<float4> normalBuffer : register(u4);
RWTexture2D<float4> normalTransparentBuffer : register(u5);
#endif

float fragmentDepth(float4 position)
{
    return 51.2 / position.z;
}

// The target copy with the stored transparent layer over it when that lies in
// front of the opaque surface.
float4 targetBehind(int2 p)
{
    const float4 frame = frameBuffer.Load(int3(p, 0));
    if (transparentDepthBuffer[p] < depthBuffer[p])
        return frame + transparentBuffer[p] * (1 - frame.a);
    return frame;
}

// Puts the fragment into the depth layers. Returns true when `color` is to be
// written to the target, false when the fragment is to be discarded.
bool storeLayers(int2 p, float d, float e, inout float4 color, float4 normal)
{
    if (e < 1)
    {
        color *= e;  // on an existing surface: fade in, write no buffer
        return true;
    }
    const float stored = transparentDepthBuffer[p];
    if (color.a < 0.99)
    {
        if (color.a < 0.001)
            return false;
        const float4 old = transparentBuffer[p];
        if (stored >= d)
        {
            transparentDepthBuffer[p] = d;
            transparentBuffer[p] = old * (1 - color.a) + color;
#ifdef NORMAL_LAYERS
            if (color.a >= (1 - color.a) * old.a)
                normalTransparentBuffer[p] = normal;
#endif
        }
        else
        {
            transparentBuffer[p] = color * (1 - old.a) + old;
#ifdef NORMAL_LAYERS
            if (old.a < (1 - old.a) * color.a)
                normalTransparentBuffer[p] = normal;
#endif
        }
        return false;
    }
    if (d < stored)
    {
        transparentDepthBuffer[p] = d;
        transparentBuffer[p] = 0;
#ifdef NORMAL_LAYERS
        normalTransparentBuffer[p] = float4(0, 0, 0, -1);
#endif
    }
    depthBuffer[p] = d;
#ifdef NORMAL_LAYERS
    normalBuffer[p] = normal;
#endif
    return true;
}
#endif
#endif
