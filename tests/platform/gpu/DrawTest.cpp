/*
 * Draws and dispatches small scenes on a real device and compares the pixels read back with values
 * worked out on the CPU. A typical test calls bindPositionQuad first, then replaces whatever state
 * it needs to differ, sets the target, draws four vertices, unsets the target and reads the
 * texture back. That order matters, since state set before the quad is bound could be replaced by
 * it. Most checks go through expectTexel, which unpacks half-float texels. Two tests leave this
 * path: one builds its own device with other options, and one reads passes straight from staging
 * memory by ticket.
 */
#include <cmath>

#include "ShaderFixture.h"

using namespace Platform;
using namespace Platform::gpu;

using DrawTest = ShaderTest;

namespace {

// Gives four floats per pixel, row by row from the top, with x in red and alpha and y in green, so
// that swapped axes or a flipped image can't match. Pixel (7, 5), for example, is (0.875, 0.625,
// 0.5, 0.5625). These steps are exact in half floats.
std::vector<float> pattern(uint32_t w, uint32_t h) {
    std::vector<float> v;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) v.insert(v.end(), {x / 8.0f, y / 8.0f, 0.5f, 1.0f - x / 16.0f});
    return v;
}

// Compares one texel channel by channel. px must hold four half floats per texel, because
// texelHalf4 does the unpacking, and w is the width of the whole image, needed to find the row. A
// mismatch is reported without ending the test, so one run can show several wrong channels.
void expectTexel(const std::vector<uint8_t>& px, uint32_t w, uint32_t x, uint32_t y, const float* want, float tol,
                 const char* what) {
    float got[4];
    texelHalf4(px, w, x, y, got);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(want[i], got[i], tol) << what << " at " << x << "," << y << " channel " << i;
}

}  // namespace

TEST_F(DrawTest, FullTargetCopyReadsBackEqualWithTheTopRowOnTop) {
    // Width and height differ so that a mix-up of the two shows.
    const uint32_t w = 8, h = 6;
    auto source = halfTexture(w, h, pattern(w, h), kBindShaderResource);
    std::unique_ptr<Platform::gpu::Shader> compiled = shader(
        "Texture2D<float4> src : register(t0);\n"
        "float4 main(float4 p : SV_Position) : SV_Target { return src.Load(int3(p.xy, 0)); }\n",
        "ps_5_0");
    // The built-in copy shader is looked up by name and run through the same checks as the one
    // compiled above, so the stored code and freshly compiled code must behave alike.
    const auto* builtinCode = ::Shader::BuiltinShaders::code("Copy", ShaderStage::Pixel);
    ASSERT_TRUE(builtinCode);
    std::unique_ptr<Platform::gpu::Shader> builtin;
    ASSERT_EQ(kOk, device().createShader(ShaderStage::Pixel, builtinCode->data(), builtinCode->size(), builtin));
    for (Platform::gpu::Shader* ps : {compiled.get(), builtin.get()}) {
        auto target = makeTexture(w, h, 10, kBindShaderResource | kBindRenderTarget);
        // 9 lies outside the pattern's range of 0 to 1, so a pixel that the draw missed can't pass
        // for a copied one.
        clear(*target, 9, 9, 9, 9);
        bindPositionQuad();
        context().setPixelShader(ps);
        setTarget(*target);
        context().setShaderResource(ShaderStage::Pixel, 0, srv(*source));
        context().draw(4, 0);
        context().setRenderTarget(nullptr);
        auto px = readBack(*target);
        const auto want = pattern(w, h);
        // Pixel (3, 2) starts at float (2 * 8 + 3) * 4 = 76. Green grows from 0 in the top row to
        // 0.625 in the bottom one, which is what would expose an upside-down copy.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) expectTexel(px, w, x, y, &want[(y * w + x) * 4], 2e-3f, "copy");
    }
    // Pixel centres sit at .5.
    auto position = shader("float4 main(float4 p : SV_Position) : SV_Target { return float4(p.xy, p.zw); }", "ps_5_0");
    auto target = makeTexture(w, h, 10, kBindShaderResource | kBindRenderTarget);
    bindPositionQuad();
    context().setPixelShader(position.get());
    setTarget(*target);
    context().draw(4, 0);
    context().setRenderTarget(nullptr);
    auto px = readBack(*target);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            float got[4];
            texelHalf4(px, w, x, y, got);
            // The shader returned its own position, so pixel (0, 0) must hold (0.5, 0.5) and pixel
            // (7, 5) must hold (7.5, 5.5), with y counted downwards from the top.
            EXPECT_NEAR(x + 0.5f, got[0], 1e-3) << x << "," << y;
            EXPECT_NEAR(y + 0.5f, got[1], 1e-3) << x << "," << y;
        }
    }
}

TEST_F(DrawTest, BlendTableEntriesGiveTheirFormulas) {
    // The fields stand in the order BlendDesc takes them; the write mask, 0xF for every entry, is
    // added when the state is made.
    struct Entry {
        uint8_t enable, src, dst, op, srcA, dstA, opA;
    };
    const uint8_t Z = kBlendZero, O = kBlendOne, SA = kBlendSrcAlpha, ISA = kBlendInvSrcAlpha, DA = kBlendDestAlpha,
                  IDA = kBlendInvDestAlpha, SC = kBlendSrcColor, F = kBlendFactor, IF = kBlendInvBlendFactor,
                  S1A = kBlendSrc1Alpha, IS1A = kBlendInvSrc1Alpha, ADD = kBlendOpAdd, MAX = kBlendOpMax;
    // The position in this table is the number shown in a failure message. Entry 3 has blending
    // off, entry 15 takes the maximum, and entries 4 to 6 use the alpha of the second shader
    // output.
    const Entry table[21] = {
        {1, O, ISA, ADD, O, ISA, ADD},   {1, IDA, O, ADD, IDA, O, ADD},       {1, SA, ISA, ADD, O, ISA, ADD},
        {0, Z, Z, ADD, Z, Z, ADD},       {1, IS1A, S1A, ADD, IS1A, S1A, ADD}, {1, S1A, IS1A, ADD, S1A, IS1A, ADD},
        {1, IS1A, Z, ADD, IS1A, Z, ADD}, {1, Z, SA, ADD, Z, SA, ADD},         {1, Z, ISA, ADD, Z, ISA, ADD},
        {1, Z, SA, ADD, O, Z, ADD},      {1, Z, SC, ADD, Z, O, ADD},          {1, O, O, ADD, O, ISA, ADD},
        {1, O, O, ADD, IDA, O, ADD},     {1, F, O, ADD, F, ISA, ADD},         {1, DA, Z, ADD, DA, Z, ADD},
        {1, O, O, MAX, O, O, MAX},       {1, Z, SA, ADD, Z, O, ADD},          {1, O, O, ADD, O, O, ADD},
        {1, DA, O, ADD, Z, O, ADD},      {1, F, IF, ADD, F, IF, ADD},         {1, IF, F, ADD, IF, F, ADD},
    };
    // s and s1 must stay equal to the constants in the pixel shader below, since the expected
    // values are computed from here. Their alphas, 0.6 and 0.25, differ so that a factor taking
    // the wrong output's alpha is noticed.
    const float s[4] = {0.3f, 0.5f, 0.7f, 0.6f};
    const float s1[4] = {0.9f, 0.8f, 0.7f, 0.25f};
    const float d[4] = {0.2f, 0.4f, 0.1f, 0.5f};
    const float f[4] = {0.3f, 0.35f, 0.4f, 0.45f};
    // CPU counterpart of the blend factors: gives the multiplier for factor k in channel c. Colour
    // factors depend on the channel, alpha factors give the same number for all four. A factor not
    // handled here fails the test instead of quietly counting as zero.
    auto factor = [&](uint8_t k, int c) -> float {
        switch (k) {
        case kBlendZero: return 0;
        case kBlendOne: return 1;
        case kBlendSrcColor: return s[c];
        case kBlendSrcAlpha: return s[3];
        case kBlendInvSrcAlpha: return 1 - s[3];
        case kBlendDestAlpha: return d[3];
        case kBlendInvDestAlpha: return 1 - d[3];
        case kBlendFactor: return f[c];
        case kBlendInvBlendFactor: return 1 - f[c];
        case kBlendSrc1Alpha: return s1[3];
        case kBlendInvSrc1Alpha: return 1 - s1[3];
        }
        ADD_FAILURE() << "factor " << int(k);
        return 0;
    };
    // The second output isn't written to a target of its own; it only feeds the blend factors that
    // refer to source 1.
    auto ps = shader(
        "struct Out { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };\n"
        "Out main(float4 p : SV_Position) { Out o; o.c0 = float4(0.3, 0.5, 0.7, 0.6);\n"
        "  o.c1 = float4(0.9, 0.8, 0.7, 0.25); return o; }\n",
        "ps_5_0");
    for (int i = 0; i < 21; ++i) {
        const Entry& e = table[i];
        BlendDesc desc{e.enable, e.src, e.dst, e.op, e.srcA, e.dstA, e.opA, 0xF};
        std::unique_ptr<BlendState> state;
        ASSERT_EQ(kOk, device().createBlendState(desc, state));
        auto target = makeTexture(2, 2, 10, kBindShaderResource | kBindRenderTarget);
        // The target starts as d, the destination colour in the formulas, so it has to be cleared
        // before every entry.
        clear(*target, d[0], d[1], d[2], d[3]);
        bindPositionQuad();
        context().setPixelShader(ps.get());
        setTarget(*target);
        context().setBlendState(state.get(), f);
        context().draw(4, 0);
        context().setRenderTarget(nullptr);
        float want[4];
        for (int c = 0; c < 4; ++c) {
            const bool alpha = c == 3;
            // Colour and alpha have separate factors and operations, so the fourth channel takes
            // the alpha set. Entry 2, for example, scales red by the source alpha but leaves the
            // source's alpha unscaled.
            const uint8_t sf = alpha ? e.srcA : e.src, df = alpha ? e.dstA : e.dst, op = alpha ? e.opA : e.op;
            // Entry 0 gives red 0.3 * 1 + 0.2 * (1 - 0.6) = 0.38, and entry 4 gives red 0.3 * 0.75
            // + 0.2 * 0.25 = 0.275. With blending off the source is written as it is, although
            // entry 3 names zero factors. The maximum ignores the factors. Sums aren't clamped:
            // entry 17 expects an alpha of 0.6 + 0.5 = 1.1, which a half-float target can hold.
            if (!e.enable)
                want[c] = s[c];
            else if (op == kBlendOpMax)
                want[c] = std::max(s[c], d[c]);
            else
                want[c] = s[c] * factor(sf, c) + d[c] * factor(df, c);
        }
        auto px = readBack(*target);
        expectTexel(px, 2, 1, 1, want, 3e-3f, ("blend entry " + std::to_string(i)).c_str());
    }
    // Without a factor the platform's default (1, 1, 1, 1) applies: entry 19 gives s.
    std::unique_ptr<BlendState> crossFade;
    ASSERT_EQ(kOk, device().createBlendState({1, F, IF, ADD, F, IF, ADD, 0xF}, crossFade));
    auto target = makeTexture(2, 2, 10, kBindShaderResource | kBindRenderTarget);
    clear(*target, d[0], d[1], d[2], d[3]);
    bindPositionQuad();
    context().setPixelShader(ps.get());
    setTarget(*target);
    // The loop above left f as the blend factor. A null pointer must bring back the default and
    // not keep f, which would give red 0.3 * 0.3 + 0.2 * 0.7 = 0.23 in place of 0.3.
    context().setBlendState(crossFade.get(), nullptr);
    context().draw(4, 0);
    context().setRenderTarget(nullptr);
    expectTexel(readBack(*target), 2, 0, 0, s, 3e-3f, "default factor");
}

TEST_F(DrawTest, RasterizerCullsByTheProgramsWindingAndFillsWireframe) {
    auto ps = shader("float4 main(float4 p : SV_Position) : SV_Target { return 1; }", "ps_5_0");
    // Clip-space triangles: top-left, top-right, bottom-left is clockwise on the target.
    const float clockwise[9] = {-1, 1, 0, 1, 1, 0, -1, -1, 0};
    // The same three corners with the last two swapped, which turns the winding round but covers
    // the same pixels.
    const float counter[9] = {-1, 1, 0, -1, -1, 0, 1, 1, 0};
    struct Case {
        const char* what;
        const float* vertices;
        RasterizerDesc desc;
        bool drawn;
    };
    const Case cases[] = {
        {"clockwise, cull back", clockwise, {kFillSolid, kCullBack, 0}, true},
        {"clockwise, cull front", clockwise, {kFillSolid, kCullFront, 0}, false},
        {"counter-clockwise, cull back", counter, {kFillSolid, kCullBack, 0}, false},
        {"counter-clockwise, cull none", counter, {kFillSolid, kCullNone, 0}, true},
    };
    // On 16 x 16 pixels the triangle's long edge runs where x + y = 16, measured at pixel centres.
    const uint32_t n = 16;
    for (const Case& c : cases) {
        std::unique_ptr<RasterizerState> state;
        ASSERT_EQ(kOk, device().createRasterizerState(c.desc, state));
        std::unique_ptr<Buffer> vb;
        ASSERT_EQ(kOk, device().createBuffer(BufferKind::Vertex, 36, c.vertices, vb));
        auto target = makeTexture(n, n, 10, kBindShaderResource | kBindRenderTarget);
        clear(*target, 0, 0, 0, 0);
        bindPositionQuad();
        // Has to follow bindPositionQuad, since it replaces the quad's vertices. 36 bytes are
        // three vertices of three floats, hence the stride of 12.
        context().setVertexBuffer(vb.get(), 12, 0);
        context().setTopology(Topology::TriangleList);
        context().setPixelShader(ps.get());
        context().setRasterizerState(state.get());
        setTarget(*target);
        context().draw(3, 0);
        context().setRenderTarget(nullptr);
        auto px = readBack(*target);
        float topLeft[4], bottomRight[4];
        // Pixel (2, 2) has its centre at 2.5 + 2.5 = 5, inside the edge at 16, and (13, 13) at 27,
        // outside it. The first tells whether the triangle was culled; the second must stay black
        // in every case.
        texelHalf4(px, n, 2, 2, topLeft);
        texelHalf4(px, n, 13, 13, bottomRight);
        EXPECT_EQ(c.drawn ? 1.0f : 0.0f, topLeft[0]) << c.what;
        EXPECT_EQ(0.0f, bottomRight[0]) << c.what;
    }
    std::unique_ptr<RasterizerState> wire;
    // Culling is off so that the quad's winding has no say in whether its lines appear.
    ASSERT_EQ(kOk, device().createRasterizerState({kFillWireframe, kCullNone, 0}, wire));
    auto target = makeTexture(n, n, 10, kBindShaderResource | kBindRenderTarget);
    clear(*target, 0, 0, 0, 0);
    bindPositionQuad();
    context().setPixelShader(ps.get());
    context().setRasterizerState(wire.get());
    setTarget(*target);
    context().draw(4, 0);
    context().setRenderTarget(nullptr);
    auto px = readBack(*target);
    float inside[4];
    // Pixel (4, 9) is away from the border and from both diagonals of the square: its centre sums
    // to 14 and not 16, and 4.5 is far from 9.5. Whichever way the quad is split into triangles,
    // no line should pass here.
    texelHalf4(px, n, 4, 9, inside);
    EXPECT_EQ(0.0f, inside[0]);
    int lit = 0;
    // Counts the lit pixels, since which of them a line touches is up to the rasterizer. A solid
    // quad would light all 256; outlines must light some but fewer than 128.
    for (uint32_t i = 0; i < n * n; ++i) {
        float t[4];
        texelHalf4(px, n, i % n, i / n, t);
        lit += t[0] > 0.5f;
    }
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, static_cast<int>(n * n / 2));
}

TEST_F(DrawTest, SamplersFollowTheirAddressModes) {
    // 4 x 4 texels; texel (x, y) holds (x + 1, y + 1, 0, 1) / 8.
    std::vector<float> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texels.insert(texels.end(), {(x + 1) / 8.0f, (y + 1) / 8.0f, 0.0f, 1.0f});
    auto source = halfTexture(4, 4, texels, kBindShaderResource);
    auto ps = shader(
        "cbuffer C : register(b0) { float2 uv; };\n"
        "Texture2D<float4> t : register(t0); SamplerState s : register(s0);\n"
        "float4 main(float4 p : SV_Position) : SV_Target { return t.Sample(s, uv); }\n",
        "ps_5_0");
    // Must follow the same formula as the texels above; the cases name the texel they expect by
    // its column and row.
    auto texel = [&](int x, int y) { return std::vector<float>{(x + 1) / 8.0f, (y + 1) / 8.0f, 0.0f, 1.0f}; };
    // Border colour that the cases expect; the test never sets one, so it comes from the defaults
    // of SamplerDesc.
    const std::vector<float> none{0, 0, 0, 0};
    struct Case {
        const char* what;
        uint32_t filter;
        uint8_t u, v;
        float uv[2];
        std::vector<float> want;
    };
    // With four texels a coordinate times 4 gives the texel: 0.375 is 1.5, so column 1. Wrap turns
    // 1.125 into 0.125, column 0, and -0.625 into 0.375, row 1. Mirror turns 1.125 into 0.875,
    // column 3. Linear filtering at u = 0 lies halfway between the border and column 0, so texel
    // (1/8, 1/8, 0, 1) is halved; at 0.5 it lies between columns 1 and 2, which averages 2/8 and
    // 3/8.
    const Case cases[] = {
        {"border outside", kFilterPoint, kAddressBorder, kAddressBorder, {1.25f, 0.5f}, none},
        {"border inside", kFilterPoint, kAddressBorder, kAddressBorder, {0.375f, 0.125f}, texel(1, 0)},
        {"wrap", kFilterPoint, kAddressWrap, kAddressWrap, {1.125f, -0.625f}, texel(0, 1)},
        {"mirror", kFilterPoint, kAddressMirror, kAddressMirror, {1.125f, 0.375f}, texel(3, 1)},
        {"clamp", kFilterPoint, kAddressClamp, kAddressClamp, {1.5f, -0.5f}, texel(3, 0)},
        {"mirror u, border v outside", kFilterPoint, kAddressMirror, kAddressBorder, {1.125f, 1.5f}, none},
        {"mirror u, border v inside", kFilterPoint, kAddressMirror, kAddressBorder, {1.125f, 0.375f}, texel(3, 1)},
        {"linear border edge",
         kFilterLinear,
         kAddressBorder,
         kAddressBorder,
         {0.0f, 0.125f},
         {1 / 16.0f, 1 / 16.0f, 0, 0.5f}},
        {"linear clamp centre", kFilterLinear, kAddressClamp, kAddressClamp, {0.5f, 0.5f}, {2.5f / 8, 2.5f / 8, 0, 1}},
    };
    std::unique_ptr<Buffer> cb;
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Constant, 16, nullptr, cb));
    for (const Case& c : cases) {
        SamplerDesc desc;
        desc.filter = c.filter;
        desc.addressU = c.u;
        desc.addressV = c.v;
        // A 2D texture has no third coordinate, so this mode doesn't affect the result.
        desc.addressW = c.v;
        std::unique_ptr<SamplerState> sampler;
        ASSERT_EQ(kOk, device().createSamplerState(desc, sampler));
        // The shader reads two floats, but a constant buffer's size must be a multiple of 16, so
        // two more fill it up.
        const float data[4] = {c.uv[0], c.uv[1], 0, 0};
        context().updateSubresource(*cb, data);
        // A single pixel is enough: the coordinate comes from the constant buffer and is the same
        // everywhere.
        auto target = makeTexture(1, 1, 10, kBindShaderResource | kBindRenderTarget);
        bindPositionQuad();
        context().setPixelShader(ps.get());
        setTarget(*target);
        context().setShaderResource(ShaderStage::Pixel, 0, srv(*source));
        context().setSampler(ShaderStage::Pixel, 0, sampler.get());
        context().setConstantBuffer(ShaderStage::Pixel, 0, cb.get());
        context().draw(4, 0);
        context().setRenderTarget(nullptr);
        // The sampler is destroyed at the end of this round, so it is taken out of its slot first.
        context().setSampler(ShaderStage::Pixel, 0, nullptr);
        expectTexel(readBack(*target), 1, 0, 0, c.want.data(), 2e-3f, c.what);
    }
}

TEST_F(DrawTest, LoadsOutsideATextureAndUnboundViewsReadZero) {
    // Filled with ones so that a load that was clamped or wrapped to a texel inside would return 1
    // and not the expected 0.
    auto source = halfTexture(4, 4, std::vector<float>(64, 1.0f), kBindShaderResource);
    auto ps = shader(
        "Texture2D<float4> t : register(t0); Texture2D<float4> unbound : register(t1);\n"
        "float4 main(float4 p : SV_Position) : SV_Target {\n"
        "  return float4(t.Load(int3(10, 1, 0)).x, t.Load(int3(-1, 0, 0)).y, unbound.Load(int3(0, 0, 0)).z,\n"
        "                t.Load(int3(1, 1, 0)).w); }\n",
        "ps_5_0");
    auto target = makeTexture(1, 1, 10, kBindShaderResource | kBindRenderTarget);
    bindPositionQuad();
    context().setPixelShader(ps.get());
    setTarget(*target);
    // Slot t1 is left empty on purpose; the shader still reads it for the blue channel.
    context().setShaderResource(ShaderStage::Pixel, 0, srv(*source));
    context().draw(4, 0);
    context().setRenderTarget(nullptr);
    // The first three channels come from column 10, column -1 and the unbound texture. The last is
    // a load inside the texture, whose 1 proves that the texture was bound at all.
    const float want[4] = {0, 0, 0, 1};
    expectTexel(readBack(*target), 1, 0, 0, want, 1e-3f, "robust loads");
}

TEST_F(DrawTest, AConstantBufferUpdatedBetweenDrawsAffectsOnlyLaterDraws) {
    auto ps = shader(
        "cbuffer C : register(b0) { float4 colour; };\n"
        "float4 main(float4 p : SV_Position) : SV_Target { return colour; }\n",
        "ps_5_0");
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    std::unique_ptr<Buffer> cb;
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Constant, 16, red, cb));
    auto a = makeTexture(2, 2, 10, kBindShaderResource | kBindRenderTarget);
    auto b = makeTexture(2, 2, 10, kBindShaderResource | kBindRenderTarget);
    bindPositionQuad();
    context().setPixelShader(ps.get());
    context().setConstantBuffer(ShaderStage::Pixel, 0, cb.get());
    setTarget(*a);
    context().draw(4, 0);
    // The first draw has been recorded but not waited for. Overwriting the bytes it refers to
    // would turn target a green as well, so the update must leave the earlier draw its old
    // contents.
    context().updateSubresource(*cb, green);
    setTarget(*b);
    context().draw(4, 0);
    context().setRenderTarget(nullptr);
    // Both targets are read only after both draws were recorded, so the first result can't be
    // settled before the update arrives.
    expectTexel(readBack(*a), 2, 0, 0, red, 1e-3f, "first draw");
    expectTexel(readBack(*b), 2, 0, 0, green, 1e-3f, "second draw");
}

TEST_F(DrawTest, InputLayoutsFeedVertexShadersBySemantic) {
    // POSITION fed from three floats reads w = 1; COLOR four floats at 12 (stride 28);
    // the pixel shader declares its inputs in another order than the vertex outputs.
    const char* vsSource =
        "struct O { float4 p : SV_Position; float2 uv : TEXCOORD; float4 c : COLOR; };\n"
        "O main(float4 pos : POSITION, float4 col : COLOR) { O o; o.p = float4(pos.xyz, 1);\n"
        "  o.uv = float2(pos.w, 0.25); o.c = col; return o; }\n";
    auto vsCode = compile(vsSource, "vs_5_0");
    std::unique_ptr<Platform::gpu::Shader> vs;
    ASSERT_EQ(kOk, device().createShader(ShaderStage::Vertex, vsCode.data(), vsCode.size(), vs));
    // The offsets are left to be worked out: POSITION takes three floats, so COLOR must land at 3
    // * 4 = 12, and a vertex ends at 12 + 16 = 28, the stride used below.
    const InputElement elements[2] = {{"POSITION", 0, kElementR32G32B32Float, kAppendAligned},
                                      {"COLOR", 0, kElementR32G32B32A32Float, kAppendAligned}};
    std::unique_ptr<InputLayout> layout;
    ASSERT_EQ(kOk, device().createInputLayout(elements, 2, vsCode.data(), vsCode.size(), layout));
    EXPECT_EQ(12u, layout->elements()[1].offset);
    std::unique_ptr<InputLayout> partial;
    // With one element given, the shader's COLOR input has nothing to feed it, so the layout is
    // refused when it is made and not at the draw.
    EXPECT_EQ(kInvalidArg, device().createInputLayout(elements, 1, vsCode.data(), vsCode.size(), partial));

    auto ps = shader(
        "float4 main(float4 p : SV_Position, float4 c : COLOR, float2 uv : TEXCOORD) : SV_Target {\n"
        "  return float4(c.rg, uv); }\n",
        "ps_5_0");
    float vertices[4 * 7];
    // Corners in triangle-strip order, bottom pair first, covering the whole target.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        float* v = vertices + i * 7;
        v[0] = corners[i][0];
        v[1] = corners[i][1];
        v[2] = 0;
        // The colour is the same at all four corners, so interpolation can't change it and any
        // pixel may be checked.
        v[3] = 0.75f;
        v[4] = 0.5f;
        v[5] = 0.125f;
        v[6] = 1;
    }
    std::unique_ptr<Buffer> vb;
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Vertex, sizeof vertices, vertices, vb));
    auto target = makeTexture(2, 2, 10, kBindShaderResource | kBindRenderTarget);
    bindPositionQuad();
    // Replaces the shader and layout that bindPositionQuad set up; the buffer, stride and topology
    // must follow, because these vertices are 28 bytes long.
    context().setVertexShader(vs.get(), layout.get());
    context().setVertexBuffer(vb.get(), 28, 0);
    context().setTopology(Topology::TriangleStrip);
    context().setPixelShader(ps.get());
    setTarget(*target);
    context().draw(4, 0);
    context().setRenderTarget(nullptr);
    // Red and green are the vertex colour, blue is the w of 1 filled in for the missing fourth
    // float, and 0.25 is a constant of the vertex shader. Linking the stages by order instead of
    // by name would put the coordinates in red and green.
    const float want[4] = {0.75f, 0.5f, 1.0f, 0.25f};
    expectTexel(readBack(*target), 2, 1, 0, want, 1e-3f, "layout");
}

TEST_F(DrawTest, ResolveOfAnEdgePixelGivesTheAverageOfItsSamples) {
    auto ps = shader("float4 main(float4 p : SV_Position) : SV_Target { return 1; }", "ps_5_0");
    const uint32_t n = 4;
    // The last argument asks for four samples per pixel. Such a texture can't be a shader
    // resource, so the result is only reachable through the resolve below.
    auto ms = makeTexture(n, n, 10, kBindRenderTarget, nullptr, 0, 4);
    auto resolved = makeTexture(n, n, 10, kBindShaderResource | kBindRenderTarget);
    clear(*ms, 0, 0, 0, 0);
    const float triangle[9] = {-1, 1, 0, 1, 1, 0, -1, -1, 0};  // the top-left half; its edge crosses pixel centres
    std::unique_ptr<Buffer> vb;
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Vertex, sizeof triangle, triangle, vb));
    bindPositionQuad();
    context().setVertexBuffer(vb.get(), 12, 0);
    context().setTopology(Topology::TriangleList);
    context().setPixelShader(ps.get());
    setTarget(*ms);
    context().draw(3, 0);
    // The target is unset before the resolve reads it, as it is before the reads in the other
    // tests.
    context().setRenderTarget(nullptr);
    context().resolveSubresource(*resolved, *ms);
    auto px = readBack(*resolved);
    float t[4];
    // On 4 x 4 pixels the edge runs where x + y = 4. Pixel (0, 0) sums to 1 and is fully covered,
    // (3, 3) sums to 7 and is empty, and (1, 2) sums to 1.5 + 2.5 = 4, right on the edge.
    texelHalf4(px, n, 0, 0, t);
    EXPECT_NEAR(1.0f, t[0], 1e-3);
    texelHalf4(px, n, 3, 3, t);
    EXPECT_NEAR(0.0f, t[0], 1e-3);
    texelHalf4(px, n, 1, 2, t);
    // With four samples a partly covered pixel averages 0.25, 0.5 or 0.75. The bounds accept any
    // of these, since the sample positions decide which, but reject 0 and 1, which would mean that
    // no averaging took place.
    EXPECT_GT(t[0], 0.2f);
    EXPECT_LT(t[0], 0.8f);
}

TEST_F(DrawTest, ComputeWritesAFullFrameUnorderedAccessView) {
    const uint32_t w = 1920, h = 1080;
    auto cs = shader(
        "RWTexture2D<float4> outp : register(u0);\n"
        "[numthreads(8, 8, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
        "  outp[id.xy] = float4(id.x / 2048.0, id.y / 2048.0, 0.25, 1); }\n",
        "cs_5_0");
    // The dispatch below divides the size by 8, so it relies on this group size.
    ASSERT_EQ(8u, cs->reflection().threadGroup[0]);
    auto target = makeTexture(w, h, 10, kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess);
    View* uav = nullptr;
    ASSERT_EQ(kOk, target->view(ViewKind::UnorderedAccess, uav));
    context().setComputeShader(cs.get());
    context().setUnorderedAccessView(ShaderStage::Compute, 0, uav);
    // 1920 / 8 = 240 and 1080 / 8 = 135 divide evenly, so the groups cover the image exactly with
    // none reaching past its edge.
    context().dispatch(w / 8, h / 8, 1);
    context().setUnorderedAccessView(ShaderStage::Compute, 0, nullptr);
    auto px = readBack(*target);
    // Wrong pixels are counted and reported once; a check per pixel could print over two million
    // failures.
    int wrong = 0;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            float t[4];
            texelHalf4(px, w, x, y, t);
            const float tol = 1e-3f;
            // Dividing by 2048 keeps every coordinate below 1: the last column gives 1919 / 2048,
            // about 0.937. Alpha is written as 1, which half floats hold exactly, so it is
            // compared without a tolerance.
            if (std::fabs(t[0] - x / 2048.0f) > tol || std::fabs(t[1] - y / 2048.0f) > tol ||
                std::fabs(t[2] - 0.25f) > tol || t[3] != 1.0f)
                ++wrong;
        }
    }
    EXPECT_EQ(0, wrong);
}

TEST_F(DrawTest, ComputeReadsUnorderedAccessViewsOfDifferentFormats) {
    auto cs = shader(
        "cbuffer C : register(b0) { float scale; };\n"
        "Texture2D<float4> src : register(t0);\n"
        "RWTexture2D<float4> colour : register(u0); RWTexture2D<float> depth : register(u1);\n"
        "[numthreads(4, 4, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
        "  colour[id.xy] = colour[id.xy] + depth[id.xy] * scale + src.Load(int3(id.xy, 0));\n"
        "  depth[id.xy] = depth[id.xy] + 1; }\n",
        "cs_5_0");
    // All 64 floats are the same value, so any texel may be checked afterwards.
    auto colour = halfTexture(4, 4, std::vector<float>(64, 0.125f),
                              kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess);
    auto depth = makeTexture(4, 4, 41, kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess);
    auto src = halfTexture(4, 4, std::vector<float>(64, 0.0625f), kBindShaderResource);
    View* depthUav = nullptr;
    View* colourUav = nullptr;
    ASSERT_EQ(kOk, depth->view(ViewKind::UnorderedAccess, depthUav));
    ASSERT_EQ(kOk, colour->view(ViewKind::UnorderedAccess, colourUav));
    const float quarter[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    // depth has a single channel, so only the first of the four values counts.
    context().clearUnorderedAccessViewFloat(depthUav, quarter);
    const float scale[4] = {2, 0, 0, 0};
    std::unique_ptr<Buffer> cb;
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Constant, 16, scale, cb));
    context().setComputeShader(cs.get());
    context().setConstantBuffer(ShaderStage::Compute, 0, cb.get());
    context().setShaderResource(ShaderStage::Compute, 0, srv(*src));
    // The slots must match the registers in the shader: u0 holds four half floats per texel and u1
    // one full float. Both are read as well as written, so each format has to support typed loads.
    context().setUnorderedAccessView(ShaderStage::Compute, 0, colourUav);
    context().setUnorderedAccessView(ShaderStage::Compute, 1, depthUav);
    context().dispatch(1, 1, 1);
    context().dispatch(1, 1, 1);  // the second sees the first one's writes
    context().setUnorderedAccessView(ShaderStage::Compute, 0, nullptr);
    context().setUnorderedAccessView(ShaderStage::Compute, 1, nullptr);
    // colour: 0.125 + (0.25 * 2 + 0.0625) + (1.25 * 2 + 0.0625)
    const float c = 0.125f + 0.5625f + 2.5625f;
    const float want[4] = {c, c, c, c};
    expectTexel(readBack(*colour), 4, 3, 2, want, 4e-3f, "colour");
    auto d = readBack(*depth);
    float v;
    // One float per texel, so float 5 in rows of 4 is texel (1, 1). It was raised by 1 in both
    // dispatches: 0.25 + 1 + 1 = 2.25.
    std::memcpy(&v, d.data() + 4 * 5, 4);
    EXPECT_FLOAT_EQ(2.25f, v);
}

TEST_F(DrawTest, PixelShadersWriteUnorderedAccessViewsBesideTheTarget) {
    // As the 3D output stage binds them: the target, then u1 (R32F) and u2 (RGBA16F);
    // u2 is declared rasterizer-ordered and accumulates over overlapping draws.
    auto ps = shader(
        "RWTexture2D<float> depthBuffer : register(u1);\n"
        "RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);\n"
        "float4 main(float4 p : SV_Position) : SV_Target {\n"
        "  uint2 at = uint2(p.xy);\n"
        "  depthBuffer[at] = min(depthBuffer[at], p.x);\n"
        "  transparentBuffer[at] = transparentBuffer[at] + float4(0.25, 0.5, 1, 0);\n"
        "  return float4(1, 0, 0, 1); }\n",
        "ps_5_0");
    // The reflection must report the ordered declaration, since an ordinary view gives no promise
    // about overlapping pixels.
    EXPECT_TRUE(ps->reflection().orderedViews);
    const uint32_t n = 4;
    auto target = makeTexture(n, n, 10, kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess);
    auto depth = makeTexture(n, n, 41, kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess);
    auto transparent = makeTexture(n, n, 10, kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess);
    View* depthUav = nullptr;
    View* transparentUav = nullptr;
    ASSERT_EQ(kOk, depth->view(ViewKind::UnorderedAccess, depthUav));
    ASSERT_EQ(kOk, transparent->view(ViewKind::UnorderedAccess, transparentUav));
    // Larger than any pixel position, so the minimum in the shader is taken from p.x and not from
    // the starting value.
    const float far[4] = {1e10f, 1e10f, 1e10f, 1e10f};
    context().clearUnorderedAccessViewFloat(depthUav, far);
    clear(*transparent, 0, 0, 0, 0);
    bindPositionQuad();
    context().setPixelShader(ps.get());
    setTarget(*target);
    context().setUnorderedAccessView(ShaderStage::Pixel, 1, depthUav);
    context().setUnorderedAccessView(ShaderStage::Pixel, 2, transparentUav);
    // The three draws cover the same pixels with no other command between them, so just the
    // ordered view keeps their read-and-add steps apart.
    for (int i = 0; i < 3; ++i) context().draw(4, 0);
    context().setRenderTarget(nullptr);
    context().setUnorderedAccessView(ShaderStage::Pixel, 1, nullptr);
    context().setUnorderedAccessView(ShaderStage::Pixel, 2, nullptr);
    const float red[4] = {1, 0, 0, 1};
    expectTexel(readBack(*target), n, 2, 3, red, 1e-3f, "target");
    // Three times (0.25, 0.5, 1, 0). If two overlapping fragments read the same old value, one
    // addition would be lost and the sum would fall short.
    const float sum[4] = {0.75f, 1.5f, 3, 0};
    expectTexel(readBack(*transparent), n, 2, 3, sum, 2e-3f, "accumulated");
    auto d = readBack(*depth);
    float v;
    // Pixel (2, 3) is float 3 * 4 + 2 = 14, at byte 56. Its centre has x = 2.5, and repeating the
    // minimum over three draws leaves that unchanged.
    std::memcpy(&v, d.data() + (3 * n + 2) * 4, 4);
    EXPECT_FLOAT_EQ(2.5f, v);
}

TEST_F(DrawTest, VertexAndPixelStagesKeepTheirOwnConstantBuffers) {
    // Both shaders use register b0 and the same buffer name, so neither the slot number nor the
    // name tells them apart; only the stage does.
    auto vsCode = compile(
        "cbuffer Constant : register(b0) { float4 shift; };\n"
        "struct O { float4 p : SV_Position; float4 c : COLOR; };\n"
        "O main(float3 pos : POSITION) { O o; o.p = float4(pos, 1); o.c = shift; return o; }\n",
        "vs_5_0");
    std::unique_ptr<Platform::gpu::Shader> vs;
    ASSERT_EQ(kOk, device().createShader(ShaderStage::Vertex, vsCode.data(), vsCode.size(), vs));
    const InputElement e{"POSITION", 0, kElementR32G32B32Float, kAppendAligned};
    std::unique_ptr<InputLayout> layout;
    ASSERT_EQ(kOk, device().createInputLayout(&e, 1, vsCode.data(), vsCode.size(), layout));
    auto ps = shader(
        "cbuffer Constant : register(b0) { float4 scale; };\n"
        "float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c * scale; }\n",
        "ps_5_0");
    const float shift[4] = {0.5f, 0.25f, 1, 1}, scale[4] = {2, 2, 0.5f, 1};
    std::unique_ptr<Buffer> vsCb, psCb;
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Constant, 16, shift, vsCb));
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Constant, 16, scale, psCb));
    auto target = makeTexture(2, 2, 10, kBindShaderResource | kBindRenderTarget);
    bindPositionQuad();
    context().setVertexShader(vs.get(), layout.get());
    context().setPixelShader(ps.get());
    context().setConstantBuffer(ShaderStage::Vertex, 0, vsCb.get());
    context().setConstantBuffer(ShaderStage::Pixel, 0, psCb.get());
    setTarget(*target);
    context().draw(4, 0);
    context().setRenderTarget(nullptr);
    context().setConstantBuffer(ShaderStage::Vertex, 0, nullptr);
    // shift times scale: 0.5 * 2, 0.25 * 2, 1 * 0.5 and 1 * 1. If both stages read shift, red
    // would be 0.25, and if both read scale it would be 4.
    const float want[4] = {1, 0.5f, 0.5f, 1};
    expectTexel(readBack(*target), 2, 0, 1, want, 1e-3f, "two stages");
}

TEST_F(DrawTest, EmulatedFormatsReadAsTheProgramsFormats) {
    // Loaded through a shader: A8 as (0, 0, 0, a); BGRX with alpha one; YUY2
    // pairs as (U, Y, V, 1) per pixel; BGRA in colour order.
    auto ps = shader(
        "Texture2D<float4> t : register(t0);\n"
        "float4 main(float4 p : SV_Position) : SV_Target { return t.Load(int3(p.xy, 0)); }\n",
        "ps_5_0");
    // The bytes are chosen as fifths of 255, so 51, 102, 153 and 204 read as 0.2, 0.4, 0.6 and
    // 0.8.
    const uint8_t a8[2] = {51, 204};
    // The fourth byte of each pixel, 7 and then 0, is unused in this format. Both pixels must read
    // alpha 1, so a byte passed through as alpha would be noticed.
    const uint8_t bgrx[8] = {0, 51, 102, 7, 255, 204, 153, 0};
    // Two pixels share these four bytes, stored as Y0, U, Y1, V: brightness 16 and 235, with U =
    // 128 and V = 64 common to both.
    const uint8_t yuy2[4] = {16, 128, 235, 64};
    const uint8_t bgra[8] = {0, 51, 102, 153, 255, 204, 153, 51};
    struct Case {
        int32_t format;
        const uint8_t* data;
        uint32_t pitch;
        float want[2][4];
    };
    // Blue comes first in memory for formats 87 and 88, so bytes 0, 51, 102 must read as red 0.4,
    // green 0.2, blue 0. The pitch is that of a two-pixel row: 2 bytes for one-byte texels, 4 for
    // the shared pair and 8 for four-byte texels.
    const Case cases[] = {
        {65, a8, 2, {{0, 0, 0, 0.2f}, {0, 0, 0, 0.8f}}},
        {88, bgrx, 8, {{0.4f, 0.2f, 0, 1}, {0.6f, 0.8f, 1, 1}}},
        {107, yuy2, 4, {{128 / 255.0f, 16 / 255.0f, 64 / 255.0f, 1}, {128 / 255.0f, 235 / 255.0f, 64 / 255.0f, 1}}},
        {87, bgra, 8, {{0.4f, 0.2f, 0, 0.6f}, {0.6f, 0.8f, 1, 0.2f}}},
    };
    for (const Case& c : cases) {
        auto source = makeTexture(2, 1, c.format, kBindShaderResource, c.data, c.pitch);
        auto target = makeTexture(2, 1, 10, kBindShaderResource | kBindRenderTarget);
        bindPositionQuad();
        context().setPixelShader(ps.get());
        setTarget(*target);
        context().setShaderResource(ShaderStage::Pixel, 0, srv(*source));
        context().draw(4, 0);
        context().setRenderTarget(nullptr);
        // The source is destroyed at the end of this round, so its view is taken out of the slot
        // first.
        context().setShaderResource(ShaderStage::Pixel, 0, nullptr);
        auto px = readBack(*target);
        const std::string what = "format " + std::to_string(c.format);
        expectTexel(px, 2, 0, 0, c.want[0], 3e-3f, what.c_str());
        // The second pixel matters most for format 107, where it must take its own brightness but
        // share the colour bytes.
        expectTexel(px, 2, 1, 0, c.want[1], 3e-3f, what.c_str());
    }
}

TEST_F(DrawTest, OrderedViewsDrawnQuadByQuadKeepTheirOrder) {
    // A device that keeps the order by drawing each quad on its own, as on
    // drivers without in-order fragments: overlapping quads of one strip and of
    // one list apply in vertex order.
    DeviceOptions options;
    // Validation is turned on because the test ends by checking that this device collected no
    // messages.
    options.validation = true;
    options.orderByDraws = true;
    std::unique_ptr<Device> ordered;
    ASSERT_EQ(kOk, Device::create(options, ordered));
    // Confirms that the option took effect; otherwise the rest would test the ordinary path.
    ASSERT_TRUE(ordered->ordersByDraws());
    Context& ctx = ordered->context();
    auto code = [&](const char* src, const char* target) { return compile(src, target); };
    auto vsCode = code("float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }", "vs_5_0");
    auto psCode = code(
        "RasterizerOrderedTexture2D<float4> acc : register(u1);\n"
        "float4 main(float4 p : SV_Position) : SV_Target {\n"
        "  uint2 at = uint2(p.xy); acc[at] = acc[at] * 2 + 1; return 1; }\n",
        "ps_5_0");
    std::unique_ptr<Platform::gpu::Shader> vs, ps;
    ASSERT_EQ(kOk, ordered->createShader(ShaderStage::Vertex, vsCode.data(), vsCode.size(), vs));
    ASSERT_EQ(kOk, ordered->createShader(ShaderStage::Pixel, psCode.data(), psCode.size(), ps));
    const InputElement e{"POSITION", 0, kElementR32G32B32Float, kAppendAligned};
    std::unique_ptr<InputLayout> layout;
    ASSERT_EQ(kOk, ordered->createInputLayout(&e, 1, vsCode.data(), vsCode.size(), layout));
    std::unique_ptr<RasterizerState> cullNone;
    // The strip folds back over itself, so its quads alternate in winding and culling would drop
    // some of them.
    ASSERT_EQ(kOk, ordered->createRasterizerState({kFillSolid, kCullNone, 0}, cullNone));
    // Three full-target quads: a strip of 8 vertices (3 quads) and a list of 18 (3 quads).
    std::vector<float> strip, list;
    // Each round adds a left and a right vertex, at the bottom for even q and at the top for odd
    // q. Every neighbouring pair of rows spans the whole target, so four rows make three quads on
    // top of one another.
    for (int q = 0; q < 4; ++q) strip.insert(strip.end(), {-1, q % 2 ? 1.0f : -1.0f, 0, 1, q % 2 ? 1.0f : -1.0f, 0});
    for (int q = 0; q < 3; ++q) list.insert(list.end(), {-1, -1, 0, 1, -1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0});
    // A list that ends in a lone triangle (one covering the target) and that triangle alone.
    std::vector<float> triangle{-1, -1, 0, 3, -1, 0, -1, 3, 0};
    // The first 18 floats are six vertices, one full quad; the three vertices added next bring the
    // count to 9, which isn't a whole number of quads.
    std::vector<float> listTail(list.begin(), list.begin() + 18);
    listTail.insert(listTail.end(), triangle.begin(), triangle.end());
    struct Case {
        const char* what;
        std::vector<float>* vertices;
        Topology topology;
        uint32_t count;
        float want;
    };
    // Every quad covers each pixel once and doubles the value and adds one, so
    // three quads give 7 when none is skipped, drawn twice or lost to a race.
    const Case cases[] = {{"strip", &strip, Topology::TriangleStrip, 8, 7},
                          {"list", &list, Topology::TriangleList, 18, 7},
                          {"list ending in a lone triangle", &listTail, Topology::TriangleList, 9, 3},
                          {"one triangle", &triangle, Topology::TriangleList, 3, 1}};
    for (const Case& c : cases) {
        std::unique_ptr<Buffer> vb;
        ASSERT_EQ(kOk, ordered->createBuffer(BufferKind::Vertex, static_cast<uint32_t>(c.vertices->size() * 4),
                                             c.vertices->data(), vb));
        std::unique_ptr<Texture> target, acc;
        ASSERT_EQ(kOk, ordered->createTexture({2, 2, 10, 1, kBindShaderResource | kBindRenderTarget}, nullptr, target));
        ASSERT_EQ(kOk,
                  ordered->createTexture({2, 2, 10, 1, kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess},
                                         nullptr, acc));
        View *rtv = nullptr, *uav = nullptr;
        ASSERT_EQ(kOk, target->view(ViewKind::RenderTarget, rtv));
        ASSERT_EQ(kOk, acc->view(ViewKind::UnorderedAccess, uav));
        const float zero[4] = {0, 0, 0, 0};
        ctx.clearUnorderedAccessViewFloat(uav, zero);
        // These objects belong to the second device and its own context, so the state is set piece
        // by piece here, without the fixture's helpers.
        ctx.setVertexShader(vs.get(), layout.get());
        ctx.setPixelShader(ps.get());
        ctx.setVertexBuffer(vb.get(), 12, 0);
        ctx.setTopology(c.topology);
        ctx.setRasterizerState(cullNone.get());
        ctx.setRenderTarget(rtv);
        ctx.setViewport({0, 0, 2, 2, 0, 1});
        ctx.setUnorderedAccessView(ShaderStage::Pixel, 1, uav);
        // Taken after the clear and before the draw, to count what the draw, the copy and the map
        // submit together.
        const uint64_t before = ctx.submissionCount();
        ctx.draw(c.count, 0);
        ctx.setUnorderedAccessView(ShaderStage::Pixel, 1, nullptr);
        ctx.setRenderTarget(nullptr);
        std::unique_ptr<StagingTexture> staging;
        ASSERT_EQ(kOk, ordered->createStagingTexture(2, 2, 10, staging));
        (void)ctx.copyResource(*staging, *acc);
        MappedTexture m;
        ASSERT_EQ(kOk, ctx.map(*staging, m));
        // Splitting the draw into quads must not split the submission: everything since the count
        // was taken goes out in one.
        EXPECT_EQ(before + 1, ctx.submissionCount()) << c.what;
        uint16_t h;
        // Red of texel (1, 1): one row down by the staging texture's own pitch, then 8 bytes along
        // for one texel of four half floats. Small whole numbers are exact in half floats, so the
        // comparison needs no tolerance.
        std::memcpy(&h, static_cast<const uint8_t*>(m.data) + m.rowPitch + 8, 2);
        EXPECT_EQ(c.want, halfToFloat(h)) << c.what;
    }
    // All work has to finish before the messages are counted, so that none can still arrive after
    // the check.
    EXPECT_EQ(Platform::Result(0), ctx.finish());
    EXPECT_EQ(0u, ordered->validationMessageCount()) << ordered->validationMessages();
}

TEST_F(DrawTest, AViewReadAndWrittenInOneDispatchReadsAsUnbound) {
    // Bound both as t0 and as u0, the texture is written; its shader-resource
    // view reads as unbound (0), as on the program's platform.
    auto cs = shader(
        "Texture2D<float4> src : register(t0); RWTexture2D<float4> dst : register(u0);\n"
        "[numthreads(2, 2, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
        "  dst[id.xy] = src.Load(int3(id.xy, 0)) + 0.5; }\n",
        "cs_5_0");
    // Starts at 0.25 so that the two outcomes differ: a view that really read the texture would
    // give 0.25 + 0.5 = 0.75, an unbound one gives 0 + 0.5.
    auto t = halfTexture(2, 2, std::vector<float>(16, 0.25f),
                         kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess);
    View* uav = nullptr;
    ASSERT_EQ(kOk, t->view(ViewKind::UnorderedAccess, uav));
    context().setComputeShader(cs.get());
    // The read view is set first and the write view after it, for the same texture; both slots are
    // still occupied when the dispatch runs.
    context().setShaderResource(ShaderStage::Compute, 0, srv(*t));
    context().setUnorderedAccessView(ShaderStage::Compute, 0, uav);
    context().dispatch(1, 1, 1);
    context().setUnorderedAccessView(ShaderStage::Compute, 0, nullptr);
    context().setShaderResource(ShaderStage::Compute, 0, nullptr);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    expectTexel(readBack(*t), 2, 1, 1, half, 1e-3f, "read as unbound");
}

// A group count past the per-dimension limit drops the dispatch, as on the
// program's platform, instead of running billions of groups.
TEST_F(DrawTest, ADispatchPastTheGroupLimitIsDropped) {
    // One thread per group, so the group counts are also the ranges of id: x must be 0, y picks
    // the row and z, modulo 4, the column.
    auto cs = shader(
        "RWTexture2D<float4> dst : register(u0);\n"
        "[numthreads(1, 1, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
        "  if (id.x == 0 && id.y < 4) dst[uint2(id.z % 4, id.y)] = float4(1, 1, 1, 1); }\n",
        "cs_5_0");
    struct Case {
        uint32_t x, y, z;
        float written;
    };
    // The last case stays within the limit and shows that the shader does write: 4 rows times 4
    // columns fill the texture, and texel (3, 3) comes from the group with y = 3 and z = 3.
    const Case cases[] = {{1, 1, 65536, 0.0f}, {1, 0xffffffffu, 1, 0.0f}, {1, 4, 4, 1.0f}};
    for (const Case& c : cases) {
        auto t = halfTexture(4, 4, std::vector<float>(64, 0.0f), kBindShaderResource | kBindUnorderedAccess);
        View* uav = nullptr;
        ASSERT_EQ(kOk, t->view(ViewKind::UnorderedAccess, uav));
        context().setComputeShader(cs.get());
        context().setUnorderedAccessView(ShaderStage::Compute, 0, uav);
        context().dispatch(c.x, c.y, c.z);
        context().setUnorderedAccessView(ShaderStage::Compute, 0, nullptr);
        const float want[4] = {c.written, c.written, c.written, c.written};
        expectTexel(readBack(*t), 4, 3, 3, want, 1e-3f, "dispatch");
    }
}

// A target destroyed while it is still set and drawn into, then a new texture
// made (with the usual allocator, at the same address): draws go into the new
// texture, not into the old image.
TEST_F(DrawTest, ATargetMadeWhereADestroyedOneWasGetsItsOwnDraws) {
    auto ps = shader(
        "cbuffer C : register(b0) { float4 colour; };\n"
        "float4 main(float4 p : SV_Position) : SV_Target { return colour; }\n",
        "ps_5_0");
    std::unique_ptr<Buffer> cb;
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Constant, 16, nullptr, cb));
    // Leaves the target set after the draw, unlike most tests here, because the case needs a
    // texture that is destroyed while the context still points to it.
    auto drawColour = [&](Texture& target, float r, float g) {
        const float c[4] = {r, g, 0, 1};
        context().updateSubresource(*cb, c);
        bindPositionQuad();
        context().setPixelShader(ps.get());
        context().setConstantBuffer(ShaderStage::Pixel, 0, cb.get());
        setTarget(target);
        context().draw(4, 0);
    };
    auto first = makeTexture(4, 4, 10, kBindShaderResource | kBindRenderTarget);
    drawColour(*first, 0, 1);
    first.reset();  // still the context's target
    auto second = makeTexture(4, 4, 10, kBindShaderResource | kBindRenderTarget);
    // Red this time, against green for the first target, so a draw that went to the old image
    // can't be mistaken for this one. A check that compared addresses alone would take the new
    // target for the one already set.
    drawColour(*second, 1, 0);
    context().setRenderTarget(nullptr);
    const float want[4] = {1, 0, 0, 1};
    expectTexel(readBack(*second), 4, 2, 2, want, 2e-3f, "second target");
}

TEST_F(DrawTest, AVertexShaderReadsWhatThePassBeforeDrew) {
    auto source = makeTexture(2, 2, 10, kBindShaderResource | kBindRenderTarget);
    auto fill =
        shader("float4 main(float4 p : SV_Position) : SV_Target { return float4(0.75, 0.5, 0.25, 1); }", "ps_5_0");
    bindPositionQuad();
    context().setPixelShader(fill.get());
    setTarget(*source);
    context().draw(4, 0);
    // The texture must stop being a target before the next draw reads it.
    context().setRenderTarget(nullptr);

    // The load happens in the vertex shader, so the earlier pass has to be finished before the
    // vertex stage starts; waiting just before the pixel stage would be too late.
    auto vsCode = compile(
        "Texture2D<float4> t : register(t0);\n"
        "struct O { float4 p : SV_Position; float4 c : COLOR; };\n"
        "O main(float3 p : POSITION) { O o; o.p = float4(p, 1); o.c = t.Load(int3(1, 1, 0)); return o; }",
        "vs_5_0");
    std::unique_ptr<Platform::gpu::Shader> vs;
    ASSERT_EQ(kOk, device().createShader(ShaderStage::Vertex, vsCode.data(), vsCode.size(), vs));
    const InputElement e{"POSITION", 0, kElementR32G32B32Float, kAppendAligned};
    std::unique_ptr<InputLayout> layout;
    ASSERT_EQ(kOk, device().createInputLayout(&e, 1, vsCode.data(), vsCode.size(), layout));
    auto colour = shader("float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }", "ps_5_0");
    auto target = makeTexture(2, 2, 10, kBindShaderResource | kBindRenderTarget);
    bindPositionQuad();
    // The second bindPositionQuad supplies the quad's vertices; its shader and layout are replaced
    // here by the pair that reads the texture.
    context().setVertexShader(vs.get(), layout.get());
    context().setPixelShader(colour.get());
    context().setShaderResource(ShaderStage::Vertex, 0, srv(*source));
    setTarget(*target);
    context().draw(4, 0);
    context().setRenderTarget(nullptr);
    context().setShaderResource(ShaderStage::Vertex, 0, nullptr);
    // All four vertices load the same texel, so the colour is constant over the target and must
    // equal what the first pass wrote.
    const float want[4] = {0.75f, 0.5f, 0.25f, 1};
    expectTexel(readBack(*target), 2, 1, 1, want, 2e-3f, "colour read by the vertex shader");
}

// A pass drawn straight into a renderable staging texture is read where it
// lies, row by row at the staging texture's pitch; two of them in flight each
// hold their own pass, and each is drawn again after it was read.
TEST_F(DrawTest, APassDrawnIntoRenderableStagingIsReadBackWithoutACopy) {
    const uint32_t w = 5, h = 3;  // 20-byte rows: a pitch of their own
    std::unique_ptr<StagingTexture> staging[2];
    for (auto& s : staging) {
        // Not every device can do this, and kNotImplemented is its way of saying so; the test is
        // then skipped. Any other failure counts as an error.
        const Result r = device().createRenderableStaging(w, h, 28, s);
        if (r == kNotImplemented) GTEST_SKIP() << "the device draws into no memory the CPU maps";
        ASSERT_EQ(kOk, r);
        ASSERT_NE(nullptr, s->renderTarget());
        ASSERT_GE(s->rowPitch(), w * 4);
    }
    std::unique_ptr<StagingTexture> plain;
    ASSERT_EQ(kOk, device().createStagingTexture(w, h, 28, plain));
    // An ordinary staging texture has no render target, so a null pointer here is how callers can
    // tell the two kinds apart.
    EXPECT_EQ(nullptr, plain->renderTarget());

    // Each pixel says where it is, and which pass drew it.
    auto position = shader("cbuffer c : register(b0) { float4 pass; };\n"
                           "float4 main(float4 p : SV_Position) : SV_Target {\n"
                           "  return float4(p.x / 255.0, p.y / 255.0, pass.x, 1); }",
                           "ps_5_0");
    std::unique_ptr<Buffer> constant;
    ASSERT_EQ(kOk, device().createBuffer(BufferKind::Constant, 16, nullptr, constant));
    // Draws one pass into the staging texture and submits it, returning the ticket that expectPass
    // later needs. Both passes in flight share one constant buffer, so the update for the second
    // must not reach the first. The checks inside are EXPECT and not ASSERT, because a lambda that
    // returns a value can't use the latter.
    auto drawPass = [&](StagingTexture& into, float pass) {
        const float value[4] = {pass, 0, 0, 0};
        context().updateSubresource(*constant, value);
        bindPositionQuad();
        context().setPixelShader(position.get());
        context().setConstantBuffer(ShaderStage::Pixel, 0, constant.get());
        context().setRenderTarget(into.renderTarget());
        context().setViewport({0, 0, static_cast<float>(w), static_cast<float>(h), 0, 1});
        context().draw(4, 0);
        context().setRenderTarget(nullptr);
        uint64_t ticket = 0;
        EXPECT_EQ(kOk, context().submitReadBack(into, ticket));
        EXPECT_NE(0u, ticket);
        return ticket;
    };
    // Maps by ticket through the device and not the context, and checks every pixel for its
    // position and its pass number. Rows must be stepped by the mapped pitch, which may be larger
    // than the 20 bytes a row uses.
    auto expectPass = [&](StagingTexture& from, uint64_t ticket, int pass) {
        MappedTexture m;
        ASSERT_EQ(kOk, device().mapSubmitted(from, ticket, m));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* px = static_cast<const uint8_t*>(m.data) + y * m.rowPitch + x * 4;
                // x + 0.5 of 255 rounds to x + 1 at most; the pass number is in blue's quarter steps.
                EXPECT_NEAR(x, px[0], 1) << x << "," << y << " of pass " << pass;
                EXPECT_NEAR(y, px[1], 1) << x << "," << y << " of pass " << pass;
                // Pass 1 writes 0.25 * 255 = 63.75, pass 2 writes 127.5 and pass 3 writes 191.25;
                // against 64, 128 and 192 each is within one after rounding.
                EXPECT_NEAR(pass * 64, px[2], 1) << x << "," << y << " of pass " << pass;
                EXPECT_EQ(255, px[3]);
            }
    };
    const uint64_t first = drawPass(*staging[0], 0.25f);
    const uint64_t second = drawPass(*staging[1], 0.5f);
    // Read in the opposite order to the drawing, so neither pass may depend on the other having
    // been read.
    expectPass(*staging[1], second, 2);
    expectPass(*staging[0], first, 1);
    // Draws into the first staging texture again while the second keeps its old pass. The second
    // is then read once more with its old ticket and must be unchanged.
    const uint64_t third = drawPass(*staging[0], 0.75f);
    expectPass(*staging[0], third, 3);
    expectPass(*staging[1], second, 2);
}

// A clear waits for the next command and becomes the start of the rendering
// that follows into the same view: it still lies under the part of the target
// the draw leaves alone, the last of two clears wins, a clear read by a copy or
// a draw into another target is made first, and a texture dropped with its
// clear still waiting leaves the context working.
TEST_F(DrawTest, AClearWaitingForTheNextCommandLiesUnderWhatIsDrawn) {
    const uint32_t w = 4, h = 2;
    auto red = shader("float4 main(float4 p : SV_Position) : SV_Target { return float4(1, 0, 0, 1); }", "ps_5_0");
    // Draws red through a viewport half as wide as the target, so columns 0 and 1 are covered and
    // columns 2 and 3 show what lay there before. It makes the view itself because the viewport
    // has to differ from the full size.
    auto drawLeftHalf = [&](Texture& target) {
        bindPositionQuad();
        context().setPixelShader(red.get());
        Platform::gpu::View* rtv = nullptr;
        ASSERT_EQ(kOk, target.view(ViewKind::RenderTarget, rtv));
        context().setRenderTarget(rtv);
        context().setViewport({0, 0, static_cast<float>(w / 2), static_cast<float>(h), 0, 1});
        context().draw(4, 0);
        context().setRenderTarget(nullptr);
    };
    const uint8_t kRed[4] = {255, 0, 0, 255}, kBlue[4] = {0, 0, 255, 255}, kGreen[4] = {0, 255, 0, 255};
    // Checks all pixels exactly, with one colour for the left two columns and one for the right
    // two. The size check comes first because the loop indexes px by 4 * 2 * 4 = 32 bytes.
    auto expectHalves = [&](const std::vector<uint8_t>& px, const uint8_t* left, const uint8_t* right,
                            const char* what) {
        ASSERT_EQ(w * h * 4, px.size());
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ((x < w / 2 ? left : right)[c], px[(y * w + x) * 4 + c]) << what << " at " << x << "," << y;
    };

    auto target = makeTexture(w, h, 28, kBindShaderResource | kBindRenderTarget);
    // Green here and blue next: a green right half would mean that the first clear was kept in
    // place of the second.
    clear(*target, 0, 1, 0, 1);
    clear(*target, 0, 0, 1, 1);  // the later clear wins
    drawLeftHalf(*target);
    expectHalves(readBack(*target), kRed, kBlue, "draw over a clear");

    // Cleared, then read by a copy before any draw.
    clear(*target, 0, 1, 0, 1);
    // The previous step left red and blue halves, so green everywhere proves that the waiting
    // clear was carried out before the copy.
    expectHalves(readBack(*target), kGreen, kGreen, "copy of a clear");

    // Cleared, then another target is drawn: the clear is made all the same.
    clear(*target, 0, 0, 1, 1);
    auto other = makeTexture(w, h, 28, kBindShaderResource | kBindRenderTarget);
    drawLeftHalf(*other);
    // target was cleared to blue while a different texture was drawn. Its clear must not be lost,
    // nor end up in the other texture's rendering.
    expectHalves(readBack(*target), kBlue, kBlue, "clear beside a draw elsewhere");

    // A texture dropped while its clear waits: nothing is made of it.
    {
        // The scope ends with the clear still waiting, so the texture is gone by the time the
        // flush below deals with it.
        auto dropped = makeTexture(w, h, 28, kBindShaderResource | kBindRenderTarget);
        clear(*dropped, 1, 1, 1, 1);
    }
    EXPECT_EQ(kOk, context().flush());
    // No clear is waiting for target now, so this draw has to keep its contents: the left half
    // turns red and the right half stays blue from the earlier clear.
    drawLeftHalf(*target);
    expectHalves(readBack(*target), kRed, kBlue, "draw after a dropped clear");
}
