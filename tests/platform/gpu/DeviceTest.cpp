/*
 * Exercises the GPU device through the fixture's device() and context(): which formats it offers,
 * which textures, views and buffers it refuses, and how it copes when objects are made and
 * destroyed on other threads. Refusals are checked by result code and, in several places, by the
 * output staying null. The later tests depend on order: commands are recorded on the context, then
 * flushed, mapped or finished, and the count of retired objects is compared after each step. One
 * test provokes a validation message on purpose and clears it again.
 */
#include <atomic>
#include <thread>
#include <vulkan/vulkan.h>

#include "GpuFixture.h"

using namespace Platform;
using namespace Platform::gpu;

using DeviceTest = GpuTest;

TEST_F(DeviceTest, OffersFeatureLevelOrderedViewsAndTheProgramFormats) {
    EXPECT_EQ(0xb100u, device().featureLevel());
    EXPECT_FALSE(device().adapterName().empty());
    EXPECT_TRUE(device().rasterizerOrderedViews());
    for (int32_t format : {28, 87, 65, 10, 69, 11, 13, 41, 88, 107}) {
        uint32_t support = 0;
        EXPECT_EQ(kOk, device().checkFormatSupport(format, support)) << format;
        EXPECT_TRUE(support & kFormatSupportTexture2D) << format;
    }
    uint32_t support = 0;
    // Format 2 is one the device doesn't offer; the texture cases below use it as their unknown
    // format. The refusal must also leave the support bits at zero.
    EXPECT_EQ(kInvalidArg, device().checkFormatSupport(2, support));
    EXPECT_EQ(0u, support);
    uint32_t working = 0;
    (void)device().checkFormatSupport(10, working);
    // Format 10 is the one the draw tests render into and write from compute shaders, so it needs
    // both roles, and linear filtering too.
    EXPECT_TRUE(working & kFormatSupportRenderTarget);
    EXPECT_TRUE(working & kFormatSupportTypedUnorderedAccess);
    EXPECT_TRUE(device().linearFilterSupported(10));
}

TEST_F(DeviceTest, RejectsTexturesTheDeviceCannotTake) {
    struct Case {
        const char* what;
        TextureDesc desc;
        bool initial;
        uint32_t pitch;
    };
    // Each case breaks one rule and is otherwise valid. A format 10 texel takes 8 bytes, so a row
    // of 4 needs 32: the last case gives 31, one too few, while the multisampled case with data
    // gives a full 32 and must fail because of its sample count.
    const Case cases[] = {
        {"zero width", {0, 16, 10, 1, kBindShaderResource}, false, 0},
        {"zero height", {16, 0, 10, 1, kBindShaderResource}, false, 0},
        {"wider than 16384", {16385, 4, 10, 1, kBindShaderResource}, false, 0},
        {"unknown format", {4, 4, 2, 1, kBindShaderResource}, false, 0},
        {"no bind flags", {4, 4, 10, 1, 0}, false, 0},
        {"sample count 3", {4, 4, 10, 3, kBindRenderTarget}, false, 0},
        {"multisampled shader resource", {4, 4, 10, 4, kBindRenderTarget | kBindShaderResource}, false, 0},
        {"multisampled with data", {4, 4, 10, 4, kBindRenderTarget}, true, 32},
        {"row pitch too small", {4, 4, 10, 1, kBindShaderResource}, true, 31},
    };
    std::vector<uint8_t> pixels(4096);
    for (const Case& c : cases) {
        InitialData init{pixels.data(), c.pitch};
        std::unique_ptr<Texture> t;
        EXPECT_EQ(kInvalidArg, device().createTexture(c.desc, c.initial ? &init : nullptr, t)) << c.what;
        EXPECT_FALSE(t) << c.what;
    }
    std::unique_ptr<Texture> edge;
    // Together with the refused 16385 above, this pins the size limit from both sides.
    EXPECT_EQ(kOk, device().createTexture({16384, 1, 10, 1, kBindShaderResource}, nullptr, edge));
}

TEST_F(DeviceTest, ViewsAreMadeOnceAndOnlyForAllowedRoles) {
    auto t = makeTexture(8, 8, 10, kBindShaderResource | kBindRenderTarget);
    View* a = nullptr;
    View* b = nullptr;
    ASSERT_EQ(kOk, t->view(ViewKind::ShaderResource, a));
    ASSERT_EQ(kOk, t->view(ViewKind::ShaderResource, b));
    // A texture hands out one view per kind, so a second request returns the same pointer.
    EXPECT_EQ(a, b);
    EXPECT_EQ(t.get(), &a->texture());
    View* uav = nullptr;
    // The texture was made without the unordered-access flag, and a view can't add a role
    // afterwards.
    EXPECT_EQ(kInvalidArg, t->view(ViewKind::UnorderedAccess, uav));
    EXPECT_EQ(nullptr, uav);
    auto upload = makeTexture(8, 8, 69, kBindShaderResource);
    View* rtv = nullptr;
    EXPECT_EQ(kInvalidArg, upload->view(ViewKind::RenderTarget, rtv));
}

TEST_F(DeviceTest, ConstantBuffersNeedANonZeroMultipleOf16) {
    std::unique_ptr<Buffer> b;
    // The raw value is spelled out so that the result code itself is pinned and not just its name.
    // Zero is a multiple of 16, so it is a case of its own; 20 = 16 + 4 fails and 160 = 10 * 16
    // passes.
    EXPECT_EQ(static_cast<Platform::Result>(0x80070057u), device().createBuffer(BufferKind::Constant, 0, nullptr, b));
    EXPECT_EQ(kInvalidArg, device().createBuffer(BufferKind::Constant, 20, nullptr, b));
    EXPECT_EQ(kOk, device().createBuffer(BufferKind::Constant, 160, nullptr, b));
    EXPECT_EQ(160u, b->size());
    const float vertices[9] = {};
    // Nine floats take 36 bytes, which is no multiple of 16: the size rule doesn't apply to vertex
    // buffers.
    EXPECT_EQ(kOk, device().createBuffer(BufferKind::Vertex, sizeof vertices, vertices, b));
}

TEST_F(DeviceTest, TexturesAreCreatedFromSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    // Every thread writes its own row, so the array needs no lock; the joins below come before the
    // first read.
    std::unique_ptr<Texture> made[kThreads][8];
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([this, i, &made] {
            for (int k = 0; k < 8; ++k) {
                // The fill byte differs for each of the 32 textures, for example 2 * 8 + 3 = 19
                // for i = 2, k = 3, so data that landed in the wrong texture is noticed.
                std::vector<uint8_t> pixels(16 * 16 * 4, static_cast<uint8_t>(i * 8 + k));
                TextureDesc desc{16, 16, 28, 1, kBindShaderResource};
                InitialData init{pixels.data(), 64};
                (void)device().createTexture(desc, &init, made[i][k]);
                View* v = nullptr;
                if (made[i][k]) (void)made[i][k]->view(ViewKind::ShaderResource, v);
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        for (int k = 0; k < 8; ++k) {
            // The workers don't check their results; a creation that failed there shows up here as
            // a null pointer.
            ASSERT_TRUE(made[i][k]);
            auto pixels = readBack(*made[i][k]);
            EXPECT_EQ(std::vector<uint8_t>(16 * 16 * 4, static_cast<uint8_t>(i * 8 + k)), pixels);
        }
    }
}

TEST_F(DeviceTest, ValidationMessagesAreCollected) {
    // A buffer of size zero breaks a valid-usage rule; the layer must report it,
    // else the other tests' checks would prove nothing.
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = 0;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    // The call may succeed in spite of the size, and then the buffer has to be destroyed; the test
    // doesn't depend on which way it goes.
    if (vkCreateBuffer(device().vkDevice(), &info, nullptr, &buffer) == VK_SUCCESS && buffer)
        vkDestroyBuffer(device().vkDevice(), buffer, nullptr);
    EXPECT_GT(device().validationMessageCount(), 0u);
    device().clearValidationMessages();
}

TEST_F(DeviceTest, ObjectsComeAndGoOnOtherThreadsWhileTheContextWorks) {
    // Worker threads create textures with data, read views and destroy them
    // while this thread records, submits and waits on its own textures.
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        // w is captured by value because the loop goes on changing it. The texture dies at the end
        // of each round, so creation and destruction alternate until stop is set.
        workers.emplace_back([this, &stop, w] {
            std::vector<uint8_t> px(32 * 32 * 4, static_cast<uint8_t>(w));
            while (!stop) {
                std::unique_ptr<Texture> t;
                TextureDesc desc{32, 32, 87, 1, kBindShaderResource};
                InitialData init{px.data(), 32 * 4};
                if (device().createTexture(desc, &init, t) != kOk) break;
                View* v = nullptr;
                (void)t->view(ViewKind::ShaderResource, v);
            }
        });
    }
    auto a = makeTexture(64, 64, 10, kBindShaderResource | kBindRenderTarget);
    auto b = makeTexture(64, 64, 10, kBindShaderResource | kBindRenderTarget);
    View* rtv = nullptr;
    ASSERT_EQ(kOk, a->view(ViewKind::RenderTarget, rtv));
    for (int i = 0; i < 40; ++i) {
        const float c[4] = {i / 40.0f, 0, 0, 1};
        context().clearRenderTargetView(rtv, c);
        (void)context().copyResource(*b, *a);
        // Rounds without a read only record more work. Round 4, for example, clears a to 4 / 40 =
        // 0.1 and expects that value in b.
        if (i % 4 == 0) {
            auto px = readBack(*b);
            float t[4];
            texelHalf4(px, 64, 5, 5, t);
            EXPECT_NEAR(i / 40.0f, t[0], 1e-3);
        }
    }
    // The workers loop until this is set, so joining them first could wait for ever.
    stop = true;
    for (auto& t : workers) t.join();
}

TEST_F(DeviceTest, DestroyedObjectsAreFreedOnceTheWorkThatMayUseThemHasRun) {
    // What is destroyed while a submission is recorded waits for that
    // submission; a later submission's objects wait on after it has run.
    ASSERT_EQ(kOk, context().finish());
    const size_t before = device().retiredWaiting();
    auto target = makeTexture(16, 16, 10, kBindShaderResource | kBindRenderTarget);
    auto first = makeTexture(16, 16, 10, kBindShaderResource);
    auto second = makeTexture(16, 16, 10, kBindShaderResource);
    std::unique_ptr<StagingTexture> staging;
    ASSERT_EQ(kOk, device().createStagingTexture(16, 16, 10, staging));
    View* rtv = nullptr;
    ASSERT_EQ(kOk, target->view(ViewKind::RenderTarget, rtv));

    const float red[4] = {1, 0, 0, 1};
    context().clearRenderTargetView(rtv, red);
    ASSERT_EQ(kOk, context().copyResource(*staging, *target));
    // No recorded command uses this texture, yet it has to wait: what counts is when it was
    // destroyed, not what the commands touch.
    first.reset();
    const size_t afterFirst = device().retiredWaiting();
    ASSERT_GT(afterFirst, before) << "the first texture was freed while its submission was recorded";
    ASSERT_EQ(kOk, context().flush());
    EXPECT_EQ(afterFirst, device().retiredWaiting()) << "freed before its submission was known to have run";

    const float green[4] = {0, 1, 0, 1};
    context().clearRenderTargetView(rtv, green);
    second.reset();
    const size_t afterSecond = device().retiredWaiting();
    ASSERT_GT(afterSecond, afterFirst) << "the second texture was freed while its submission was recorded";

    // Mapping waits for the first submission only: its objects go, the second's stay.
    MappedTexture mapped;
    ASSERT_EQ(kOk, context().map(*staging, mapped));
    context().unmap(*staging);
    // If each texture adds one entry and before is 0, afterFirst is 1 and afterSecond is 2, so 0 +
    // (2 - 1) = 1 remains. Working with differences keeps the check valid however many entries a
    // texture takes.
    EXPECT_EQ(before + (afterSecond - afterFirst), device().retiredWaiting());

    ASSERT_EQ(kOk, context().finish());
    // target and staging are still alive, so they don't add to the count.
    EXPECT_EQ(before, device().retiredWaiting());
}
