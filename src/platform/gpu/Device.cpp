/*
 * Brings up a Vulkan 1.3 device and makes the textures, buffers, shaders and state objects used on
 * it, behind an interface with Direct3D-style result codes. Creation calls check their arguments,
 * clear the output, and fill it only on success. Initial texture pixels travel through uploads,
 * guarded by uploadMutex_, and each upload carries a fence and a ticket. Objects the GPU may still
 * use pass through retire, which tags them with a submission serial, and collectRetired destroys
 * them once completedSerial_ reaches it. The destructor must empty both queues before the Vulkan
 * device goes.
 */
#include "platform/gpu/Device.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vulkan/vulkan.h>

#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineCache.h"
#include "platform/gpu/SpirvPatch.h"

namespace Platform::gpu {

// Filled once in init, through memoryTypes_, and only read afterwards by memoryType and
// memoryTypeCoherent. It has to be filled before the first memory allocation, since both lookups
// work from this copy and do not ask the driver again.
struct Device::MemoryTypes {
    VkPhysicalDeviceMemoryProperties properties{};
};

// Vulkan errors are negative and its other non-success codes, such as VK_TIMEOUT or VK_NOT_READY,
// are positive. Unlisted negative codes become kFail and positive ones kOk, so a caller for which
// a positive code is a failure must check for that itself, as waitSubmitted does.
Result resultFromVulkan(int32_t vkResult) {
    switch (vkResult) {
    case VK_SUCCESS: return kOk;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return kOutOfMemory;
    case VK_ERROR_DEVICE_LOST: return kDeviceRemoved;
    case VK_ERROR_FORMAT_NOT_SUPPORTED:
    case VK_ERROR_FEATURE_NOT_PRESENT: return kInvalidArg;
    default: return vkResult < 0 ? kFail : kOk;
    }
}

namespace {

// Runs on whichever thread made the Vulkan call that caused the message, which is why
// addValidationMessage takes a lock. The user pointer is the Device that init put in pUserData.
VKAPI_ATTR VkBool32 VKAPI_CALL onValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    static_cast<Device*>(user)->addValidationMessage(data && data->pMessage ? data->pMessage : "?");
    // VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would make the
    // validation layer abort it.
    return VK_FALSE;
}

bool hasExtension(const std::vector<VkExtensionProperties>& list, const char* name) {
    for (const auto& e : list) {
        if (std::strcmp(e.extensionName, name) == 0) return true;
    }
    return false;
}

// Higher is better. Types not listed here get 0, and init starts its search at a best rank of 0
// with a strict comparison, so such a device is never chosen.
int deviceRank(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
    }
}

// Rounds up by integer division, so the alignment need not be a power of two but must not be zero.
// For example, 40 aligned to 32 gives (40 + 31) / 32 = 2, times 32 = 64, while 64 stays 64.
constexpr uint32_t alignUp(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

}  // namespace

// The output stays null unless init succeeds completely. When init fails halfway, the local
// pointer destroys the Device, and the destructor releases whatever had been created up to then.
Result Device::create(const DeviceOptions& options, std::unique_ptr<Device>& out) {
    out.reset();
    std::unique_ptr<Device> device(new Device());
    Result r = device->init(options);
    if (failed(r)) return r;
    out = std::move(device);
    return kOk;
}

// The order matters: instance, message callback, physical device, queue family, logical device,
// upload pool, pipeline cache, timeline semaphore and last the context, which receives the Device
// with the rest in place. A failure returns at once without cleaning up, because the destructor
// tests each Vulkan handle before it destroys it.
Result Device::init(const DeviceOptions& options) {
    memoryTypes_ = std::make_unique<MemoryTypes>();

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "velmo2";
    app.apiVersion = VK_API_VERSION_1_3;
    std::vector<const char*> layers;
    std::vector<const char*> instanceExtensions;
    // A missing validation layer is not an error: validationEnabled_ then keeps its value, no
    // layer or extension is requested, and the device comes up without messages.
    if (options.validation) {
        uint32_t count = 0;
        vkEnumerateInstanceLayerProperties(&count, nullptr);
        std::vector<VkLayerProperties> available(count);
        vkEnumerateInstanceLayerProperties(&count, available.data());
        for (const auto& l : available) {
            if (std::strcmp(l.layerName, "VK_LAYER_KHRONOS_validation") == 0) {
                layers.push_back("VK_LAYER_KHRONOS_validation");
                instanceExtensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
                validationEnabled_ = true;
            }
        }
    }
    VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    ici.pApplicationInfo = &app;
    ici.enabledLayerCount = static_cast<uint32_t>(layers.size());
    ici.ppEnabledLayerNames = layers.data();
    ici.enabledExtensionCount = static_cast<uint32_t>(instanceExtensions.size());
    ici.ppEnabledExtensionNames = instanceExtensions.data();
    VkResult vr = vkCreateInstance(&ici, nullptr, &instance_);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);

    if (validationEnabled_) {
        // This is an extension function, so its address has to be asked from the instance. If the
        // lookup gives null, init continues without a message callback.
        auto createMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance_, "vkCreateDebugUtilsMessengerEXT"));
        VkDebugUtilsMessengerCreateInfoEXT mci{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
        mci.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        mci.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                          VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
        mci.pfnUserCallback = onValidationMessage;
        // The callback keeps this raw pointer, so the Device must stay at the same address until
        // the messenger is destroyed. Only errors and warnings are subscribed to, not the info and
        // verbose levels.
        mci.pUserData = this;
        if (createMessenger) createMessenger(instance_, &mci, nullptr, &messenger_);
    }

    // A real GPU when one is present, else the software driver; both need Vulkan 1.3.
    uint32_t count = 0;
    // The usual Vulkan pair of calls: the first, with a null array, yields the count, and the
    // second fills a vector of that size.
    vkEnumeratePhysicalDevices(instance_, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance_, &count, devices.data());
    int bestRank = 0;
    for (VkPhysicalDevice pd : devices) {
        VkPhysicalDeviceProperties props;
        vkGetPhysicalDeviceProperties(pd, &props);
        // Devices without Vulkan 1.3 are passed over first, since the 1.2 and 1.3 feature
        // structures and the core calls used later depend on it.
        if (props.apiVersion < VK_API_VERSION_1_3) continue;
        uint32_t n = 0;
        vkEnumerateDeviceExtensionProperties(pd, nullptr, &n, nullptr);
        std::vector<VkExtensionProperties> exts(n);
        vkEnumerateDeviceExtensionProperties(pd, nullptr, &n, exts.data());
        // Push descriptors and robustness2 are both required, and init later enables exactly these
        // two device extensions. A device that lacks either one is skipped however high its rank.
        if (!hasExtension(exts, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME) ||
            !hasExtension(exts, VK_EXT_ROBUSTNESS_2_EXTENSION_NAME))
            continue;
        int rank = deviceRank(props.deviceType);
        // The strict comparison keeps the first device listed among those of equal rank. With an
        // integrated GPU (3), then two discrete ones (4 and 4), the second entry wins and the
        // third does not replace it.
        if (rank > bestRank) {
            bestRank = rank;
            physical_ = pd;
        }
    }
    if (!physical_) return kFail;

    VkPhysicalDeviceProperties props;
    vkGetPhysicalDeviceProperties(physical_, &props);
    adapterName_ = props.deviceName;
    // Has to be known before orderByDraws_ is worked out. On hardware that flag is set whatever
    // the options say; only on a CPU device does options.orderByDraws decide it.
    software_ = props.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
    // The compiler cannot ask for fragment-shader interlock, so only the
    // software driver's in-order fragments keep ordered views in order.
    orderByDraws_ = options.orderByDraws || !software_;
    // A bit mask in which each bit's value equals the sample count it stands for: 1, 2, 4, 8 and
    // so on. createTexture can therefore test a count directly against it.
    sampleCounts_ = props.limits.framebufferColorSampleCounts;
    vkGetPhysicalDeviceMemoryProperties(physical_, &memoryTypes_->properties);

    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical_, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physical_, &familyCount, families.data());
    bool found = false;
    for (uint32_t i = 0; i < familyCount; ++i) {
        // Both bits must be present in one family, because a single queue takes the uploads along
        // with the graphics and compute work. The first family that qualifies is used.
        if ((families[i].queueFlags & (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT)) ==
            (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT)) {
            queueFamily_ = i;
            found = true;
            break;
        }
    }
    if (!found) return kFail;

    // Features: what the program's Direct3D behaviour needs.
    VkPhysicalDeviceRobustness2FeaturesEXT robust{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
    VkPhysicalDeviceVulkan13Features v13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceVulkan12Features v12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    // The structures are linked through pNext so that one query fills them all: features, then
    // v12, v13 and robust. They hold what the device offers; the separate set further down holds
    // what gets switched on.
    features.pNext = &v12;
    v12.pNext = &v13;
    v13.pNext = &robust;
    vkGetPhysicalDeviceFeatures2(physical_, &features);
    // These features are mandatory and init fails if one is missing. The test covers only the
    // device already chosen by rank. With nullDescriptor an empty binding may be a null handle,
    // and robustImageAccess2 gives defined results for image accesses out of bounds.
    if (!v13.dynamicRendering || !v13.synchronization2 || !robust.robustImageAccess2 || !robust.nullDescriptor ||
        !v12.scalarBlockLayout || !v12.timelineSemaphore || !features.features.dualSrcBlend)
        return kFail;

    // Requesting an unsupported feature makes vkCreateDevice fail, so the optional ones are copied
    // from the query result and only those already checked above are set outright.
    VkPhysicalDeviceFeatures2 enable{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    enable.features.dualSrcBlend = VK_TRUE;
    enable.features.fillModeNonSolid = features.features.fillModeNonSolid;
    enable.features.shaderStorageImageWriteWithoutFormat = features.features.shaderStorageImageWriteWithoutFormat;
    enable.features.shaderStorageImageReadWithoutFormat = features.features.shaderStorageImageReadWithoutFormat;
    enable.features.robustBufferAccess = features.features.robustBufferAccess;
    enable.features.independentBlend = features.features.independentBlend;
    enable.features.fragmentStoresAndAtomics = features.features.fragmentStoresAndAtomics;
    enable.features.shaderImageGatherExtended = features.features.shaderImageGatherExtended;
    VkPhysicalDeviceVulkan12Features e12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    e12.samplerMirrorClampToEdge = v12.samplerMirrorClampToEdge;
    // Constant buffers keep the program's packing, which only scalar layout allows.
    e12.scalarBlockLayout = v12.scalarBlockLayout;
    // Another thread waits for a submission of the context through its serial.
    e12.timelineSemaphore = VK_TRUE;
    VkPhysicalDeviceVulkan13Features e13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    e13.dynamicRendering = VK_TRUE;
    e13.synchronization2 = VK_TRUE;
    VkPhysicalDeviceRobustness2FeaturesEXT eRobust{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
    eRobust.robustImageAccess2 = VK_TRUE;
    eRobust.nullDescriptor = VK_TRUE;
    // Vulkan allows robustBufferAccess2 only when robustBufferAccess is enabled too, hence both
    // have to be supported before it is requested.
    eRobust.robustBufferAccess2 = features.features.robustBufferAccess && robust.robustBufferAccess2;
    enable.pNext = &e12;
    e12.pNext = &e13;
    e13.pNext = &eRobust;
    std::vector<const char*> extensions = {VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME, VK_EXT_ROBUSTNESS_2_EXTENSION_NAME};

    float priority = 1.0f;
    VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    qci.queueFamilyIndex = queueFamily_;
    qci.queueCount = 1;
    qci.pQueuePriorities = &priority;
    VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    // The whole feature chain goes in through pNext. Vulkan requires pEnabledFeatures to stay null
    // when a VkPhysicalDeviceFeatures2 is chained like this, and the initializer leaves it null.
    dci.pNext = &enable;
    dci.queueCreateInfoCount = 1;
    dci.pQueueCreateInfos = &qci;
    dci.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    dci.ppEnabledExtensionNames = extensions.data();
    vr = vkCreateDevice(physical_, &dci, nullptr, &device_);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    vkGetDeviceQueue(device_, queueFamily_, 0, &queue_);
    // Fetched by name because it comes from an extension. It is stored as the generic function
    // pointer, so a caller has to cast it to the proper type before calling it.
    pushDescriptor_ = vkGetDeviceProcAddr(device_, "vkCmdPushDescriptorSetKHR");
    if (!pushDescriptor_) return kFail;

    VkCommandPoolCreateInfo pci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Transient tells the driver that the command buffers are short-lived. The pool does not allow
    // resetting single buffers, so upload allocates a new one each time and reclaimUploads frees
    // it.
    pci.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pci.queueFamilyIndex = queueFamily_;
    vr = vkCreateCommandPool(device_, &pci, nullptr, &uploadPool_);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);

    pipelines_ = std::make_unique<PipelineCache>(*this);
    VkSemaphoreTypeCreateInfo timelineType{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    timelineType.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    // The timeline starts at 0, so a wait for serial 0 would pass at once without any work done.
    // waitSubmitted therefore refuses 0 as a ticket.
    timelineType.initialValue = 0;
    VkSemaphoreCreateInfo sci{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    sci.pNext = &timelineType;
    vr = vkCreateSemaphore(device_, &sci, nullptr, &timeline_);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    context_.reset(new Context(*this));
    return context_->init();
}

// The context does not exist before the last step of init, and context_ is already null while the
// destructor is destroying the context. A call in either phase does nothing.
void Device::forgetClear(const View* views, size_t count) {
    if (context_) context_->forgetClear(views, count);
}

// Members that hold Vulkan objects go first, while the device still exists, then the uploads, the
// retired objects, and the device itself. It also has to cope with a Device whose init stopped
// early, which is why the handles are tested first.
Device::~Device() {
    if (device_) {
        // Nothing below may be destroyed while the GPU still uses it, so the queue is drained
        // before the first release.
        vkDeviceWaitIdle(device_);
        uploadTextures_.clear();
        context_.reset();
        pipelines_.reset();
        // Must come before the loop over spareUploads_, because finishing an upload may put its
        // buffer and memory into that list.
        reclaimUploads(true);
        for (const SpareUpload& spare : spareUploads_) {
            vkDestroyBuffer(device_, spare.buffer, nullptr);
            vkFreeMemory(device_, spare.memory, nullptr);
        }
        // With the completed serial at its maximum, no retired entry counts as pending and
        // collectRetired empties the list. It runs after the context and pipelines are gone, so
        // objects retired during their destruction are included.
        completedSerial_ = UINT64_MAX;
        collectRetired();
        if (uploadPool_) vkDestroyCommandPool(device_, uploadPool_, nullptr);
        if (timeline_) vkDestroySemaphore(device_, timeline_, nullptr);
        vkDestroyDevice(device_, nullptr);
    }
    // The messenger belongs to the instance, not the device, so it outlives the device and can
    // still report problems from its teardown. It has to go before the instance does.
    if (messenger_) {
        auto destroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance_, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroyMessenger) destroyMessenger(instance_, messenger_, nullptr);
    }
    if (instance_) vkDestroyInstance(instance_, nullptr);
}

// Blocks until the timeline semaphore reaches the ticket. These tickets are submission serials and
// are unrelated to the upload tickets that waitUpload takes, which come from a counter of their
// own.
Result Device::waitSubmitted(uint64_t ticket) {
    // Only serials below the one being recorded have been submitted. With recordingSerial_ at 5,
    // tickets 1 to 4 are accepted; waiting for 5 with no timeout could block forever if this
    // thread is the one that should submit it.
    if (ticket == 0 || ticket >= recordingSerial_.load()) return kInvalidArg;
    VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    wait.semaphoreCount = 1;
    wait.pSemaphores = &timeline_;
    wait.pValues = &ticket;
    // resultFromVulkan turns positive codes into kOk, yet anything other than VK_SUCCESS means the
    // wait did not finish. Such a code is therefore reported as kFail.
    if (const VkResult vr = vkWaitSemaphores(device_, &wait, UINT64_MAX); vr != VK_SUCCESS)
        return failed(resultFromVulkan(vr)) ? resultFromVulkan(vr) : kFail;
    return kOk;
}

// The wait comes first because the staging memory holds the finished pixels only after the
// submission that writes them completes. On failure the output stays empty.
Result Device::mapSubmitted(StagingTexture& staging, uint64_t ticket, MappedTexture& out) {
    out = {};
    if (const Result r = waitSubmitted(ticket); failed(r)) return r;
    staging.read(out);
    return kOk;
}

// Gives direct access to the pixels of a texture that lives in host images, without a copy. A
// texture that does not is rejected with kInvalidArg before any waiting.
Result Device::mapHostRead(Texture& texture, uint64_t ticket, MappedTexture& out) {
    out = {};
    if (!texture.inHostImages()) return kInvalidArg;
    if (const Result r = waitSubmitted(ticket); failed(r)) return r;
    // In memory that is not coherent the CPU cache may hold old data, so it has to be invalidated,
    // and only after the GPU has finished writing. Coherent memory needs no such step.
    if (!texture.hostCoherent()) {
        VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
        range.memory = texture.memory();
        range.size = VK_WHOLE_SIZE;
        vkInvalidateMappedMemoryRanges(device_, 1, &range);
    }
    out.data = texture.hostRows();
    out.rowPitch = texture.hostRowPitch();
    out.depthPitch = out.rowPitch * texture.height();
    return kOk;
}

// Accepts a narrower set than createTexture: one sample per pixel and no emulated format, because
// the caller reads the image rows as the GPU wrote them. Bad arguments give kInvalidArg, while a
// valid request this device cannot serve gives kNotImplemented.
Result Device::createHostReadTexture(const TextureDesc& desc, std::unique_ptr<Texture>& out) {
    out.reset();
    const FormatInfo* info = FormatTable::find(desc.format);
    if (!info || desc.width == 0 || desc.height == 0 || desc.width > kMaxTextureSize || desc.height > kMaxTextureSize ||
        desc.sampleCount != 1 || desc.bindFlags == 0 ||
        (desc.bindFlags & ~(kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess)))
        return kInvalidArg;
    if (info->emulation != Emulation::None) return kNotImplemented;
    std::unique_ptr<Texture> texture(new Texture(*this, desc, *info));
    // A texture without an image yet: the first host image is its image from the start.
    if (!texture->renameForWrite(0)) return kNotImplemented;
    ++texturesMade_;
    out = std::move(texture);
    return kOk;
}

// Returns the lowest index that the resource allows and that has at least the wanted properties,
// or -1. Bit i of typeBits stands for type i: with typeBits 0b0110, types 1 and 2 are considered.
// Passing 0 as wanted accepts the first allowed type.
int32_t Device::memoryType(uint32_t typeBits, uint32_t wanted) const {
    const auto& p = memoryTypes_->properties;
    for (uint32_t i = 0; i < p.memoryTypeCount; ++i) {
        if ((typeBits & (1u << i)) && (p.memoryTypes[i].propertyFlags & wanted) == wanted)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// A negative index, which is memoryType's answer for no match, counts as not coherent and never
// reaches the array.
bool Device::memoryTypeCoherent(int32_t type) const {
    return type >= 0 &&
           (memoryTypes_->properties.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
}

// Translates the Vulkan features for optimal tiling into Direct3D-style support bits. An unknown
// format fails with kInvalidArg; a known format the GPU cannot use succeeds with support left at
// 0.
Result Device::checkFormatSupport(int32_t format, uint32_t& support) const {
    support = 0;
    const FormatInfo* info = FormatTable::find(format);
    if (!info) return kInvalidArg;
    VkFormatProperties fp;
    vkGetPhysicalDeviceFormatProperties(physical_, static_cast<VkFormat>(info->vkFormat), &fp);
    const VkFormatFeatureFlags f = fp.optimalTilingFeatures;
    if (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) support |= kFormatSupportTexture2D | kFormatSupportShaderLoad;
    // The sample bit stands for linear filtering and not merely for reading, which is what
    // linearFilterSupported relies on. A format that can only be read unfiltered gets the texture
    // and load bits but not this one.
    if (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) support |= kFormatSupportShaderSample;
    if (f & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) {
        support |= kFormatSupportRenderTarget;
        // Clearing bit 0 removes the single-sample count, so the test asks whether the device
        // offers a higher one. A mask of 0b0101 (1 and 4 samples) passes, while 0b0001 does not.
        if (sampleCounts_ & ~1u) support |= kFormatSupportMultisampleRenderTarget | kFormatSupportMultisampleResolve;
    }
    if (f & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) support |= kFormatSupportBlendable;
    if (f & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) support |= kFormatSupportTypedUnorderedAccess;
    if (f & VK_FORMAT_FEATURE_TRANSFER_SRC_BIT) support |= kFormatSupportCpuLockable;
    return kOk;
}

bool Device::linearFilterSupported(int32_t format) const {
    uint32_t support = 0;
    return succeeded(checkFormatSupport(format, support)) && (support & kFormatSupportShaderSample);
}

// Only creates the image; the caller finds memory, binds it and owns the handle. The result is a
// raw VkResult as an integer, which callers cast back before they compare or translate it.
int32_t Device::createImage(const Texture& texture, uint32_t tiling, uint32_t usage, VkImage& out,
                            uint32_t initialLayout) {
    VkImageCreateInfo ici{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    ici.imageType = VK_IMAGE_TYPE_2D;
    ici.format = static_cast<VkFormat>(texture.formatInfo().vkFormat);
    ici.extent = {texture.width(), texture.height(), 1};
    ici.mipLevels = 1;
    ici.arrayLayers = 1;
    // The cast works because each Vulkan sample flag has the numeric value of its count, so 4
    // samples is the flag with value 4. The count has to be a single supported bit by this point.
    ici.samples = static_cast<VkSampleCountFlagBits>(texture.sampleCount());
    ici.tiling = static_cast<VkImageTiling>(tiling);
    ici.usage = usage;
    ici.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    ici.initialLayout = static_cast<VkImageLayout>(initialLayout);
    return static_cast<int32_t>(vkCreateImage(device_, &ici, nullptr, &out));
}

namespace {

// The image usage for the bind flags, from the format's features for the tiling; false when
// the features lack one.
bool imageUsage(uint32_t bindFlags, VkFormatFeatureFlags f, VkImageUsageFlags& usage) {
    // Copying in both directions is part of the usage whatever the bind flags are, so that pixels
    // can be uploaded and read back.
    usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    const struct {
        uint32_t bind;
        VkFormatFeatureFlags feature;
        VkImageUsageFlags usage;
    } roles[] = {{kBindShaderResource, VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT, VK_IMAGE_USAGE_SAMPLED_BIT},
                 {kBindRenderTarget, VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT},
                 {kBindUnorderedAccess, VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT, VK_IMAGE_USAGE_STORAGE_BIT}};
    for (const auto& role : roles) {
        if (!(bindFlags & role.bind)) continue;
        if (!(f & role.feature)) return false;
        usage |= role.usage;
    }
    return true;
}

}  // namespace

// Makes one linear image whose memory both the GPU and the CPU reach directly, and leaves it
// mapped. kNotImplemented means this device or format cannot do it, as opposed to a real failure
// such as running out of memory. On success the image and memory handles pass to the caller in
// out.
Result Device::createHostImage(const Texture& texture, HostImage& out) {
    out = HostImage{};
    const FormatInfo& info = texture.formatInfo();
    if (texture.sampleCount() != 1) return kNotImplemented;
    VkFormatProperties fp;
    vkGetPhysicalDeviceFormatProperties(physical_, static_cast<VkFormat>(info.vkFormat), &fp);
    const VkFormatFeatureFlags transfer = VK_FORMAT_FEATURE_TRANSFER_SRC_BIT | VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
    VkImageUsageFlags usage = 0;
    // Linear tiling often supports much less than optimal tiling, so the bind flags are tested
    // against the linear features here.
    if ((fp.linearTilingFeatures & transfer) != transfer ||
        !imageUsage(texture.desc().bindFlags, fp.linearTilingFeatures, usage))
        return kNotImplemented;
    HostImage made;
    // Until the last lines the handles exist only in the local struct, so each failure from here
    // on has to return through this lambda or they would leak. The image is destroyed before the
    // memory bound to it.
    auto fail = [&](Result r) {
        if (made.image) vkDestroyImage(device_, made.image, nullptr);
        if (made.memory) vkFreeMemory(device_, made.memory, nullptr);
        return r;
    };
    VkResult vr = static_cast<VkResult>(
        createImage(texture, VK_IMAGE_TILING_LINEAR, usage, made.image, VK_IMAGE_LAYOUT_PREINITIALIZED));
    if (vr != VK_SUCCESS) return fail(resultFromVulkan(vr));
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(device_, made.image, &req);
    // Both properties are needed together: device-local so the GPU can work in it, host-visible so
    // it can be mapped. Without such a type the function gives up and does not fall back to slower
    // memory.
    const int32_t type =
        memoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
    if (type < 0) return fail(kNotImplemented);
    made.coherent = memoryTypeCoherent(type);
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    mai.allocationSize = req.size;
    mai.memoryTypeIndex = static_cast<uint32_t>(type);
    vr = vkAllocateMemory(device_, &mai, nullptr, &made.memory);
    if (vr != VK_SUCCESS) return fail(resultFromVulkan(vr));
    vr = vkBindImageMemory(device_, made.image, made.memory, 0);
    void* mapped = nullptr;
    if (vr == VK_SUCCESS) vr = vkMapMemory(device_, made.memory, 0, VK_WHOLE_SIZE, 0, &mapped);
    if (vr != VK_SUCCESS) return fail(resultFromVulkan(vr));
    VkImageSubresource sub{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
    VkSubresourceLayout layout;
    vkGetImageSubresourceLayout(device_, made.image, &sub, &layout);
    // The driver chooses the row pitch. It must fit the 32-bit field and hold a full row: a
    // 100-pixel row at 4 bytes needs at least 400, so a pitch of 512 is accepted.
    if (layout.rowPitch > UINT32_MAX ||
        layout.rowPitch < static_cast<uint64_t>(texture.width()) * info.gpuBytesPerPixel)
        return fail(kNotImplemented);
    // The image may begin some way into the memory, so the layout's offset has to be added to the
    // mapped address.
    made.mapped = static_cast<uint8_t*>(mapped) + layout.offset;
    made.rowPitch = static_cast<uint32_t>(layout.rowPitch);
    made.track.layout = VK_IMAGE_LAYOUT_PREINITIALIZED;
    out = made;
    return kOk;
}

// Builds an optimally tiled texture in GPU memory and, when initial pixels are given, submits
// their copy before returning. That copy may still be running on return; uploadTicket_ lets
// waitUpload wait for it.
Result Device::createTexture(const TextureDesc& desc, const InitialData* initial, std::unique_ptr<Texture>& out) {
    out.reset();
    const FormatInfo* info = FormatTable::find(desc.format);
    if (!info || desc.width == 0 || desc.height == 0 || desc.width > kMaxTextureSize || desc.height > kMaxTextureSize)
        return kInvalidArg;
    const uint32_t samples = desc.sampleCount;
    // A count with one bit set has nothing in common with itself minus one: 4 & 3 is 0, but 6 & 5
    // is 4, so 6 is refused. The last test then checks that the device supports this count.
    if (samples == 0 || (samples & (samples - 1)) || !(sampleCounts_ & samples)) return kInvalidArg;
    // Multisampled textures can only be render targets, and they take no initial pixels because
    // Vulkan cannot copy a buffer into a multisampled image.
    if (samples > 1 && (desc.bindFlags != kBindRenderTarget || initial)) return kInvalidArg;
    if (desc.bindFlags == 0 || (desc.bindFlags & ~(kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess)))
        return kInvalidArg;
    if (initial && (!initial->data || initial->rowPitch < FormatTable::minCpuRowBytes(*info, desc.width)))
        return kInvalidArg;

    VkFormatProperties fp;
    vkGetPhysicalDeviceFormatProperties(physical_, static_cast<VkFormat>(info->vkFormat), &fp);
    VkImageUsageFlags usage = 0;
    if (!imageUsage(desc.bindFlags, fp.optimalTilingFeatures, usage)) return kInvalidArg;

    std::unique_ptr<Texture> texture(new Texture(*this, desc, *info));
    VkResult vr = static_cast<VkResult>(createImage(*texture, VK_IMAGE_TILING_OPTIMAL, usage, texture->image_));
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(device_, texture->image_, &req);
    int32_t type = memoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    // Without wanted flags the first type the image allows is taken, and Vulkan promises that an
    // image allows at least one.
    if (type < 0) type = memoryType(req.memoryTypeBits, 0);
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    mai.allocationSize = req.size;
    mai.memoryTypeIndex = static_cast<uint32_t>(type);
    vr = vkAllocateMemory(device_, &mai, nullptr, &texture->memory_);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    vr = vkBindImageMemory(device_, texture->image_, texture->memory_, 0);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    texture->track_.layout = VK_IMAGE_LAYOUT_UNDEFINED;
    ++texturesMade_;

    if (initial) {
        Result r = upload(*texture, *initial);
        if (failed(r)) return r;
    }
    out = std::move(texture);
    return kOk;
}

// Initial pixels go through a staging buffer and a submission of their own; the
// image is left as a copy destination, so the context's first use of it waits
// for the copy (it is earlier in submission order on the one queue).
Result Device::upload(Texture& texture, const InitialData& initial) {
    const FormatInfo& info = texture.formatInfo();
    const uint32_t w = texture.width(), h = texture.height();
    // The GPU row may be wider than the caller's row for emulated formats, since expandRow
    // converts on the way. Rows are packed without gaps, and the 64-bit type keeps the product
    // from overflowing.
    const uint64_t rowBytes = static_cast<uint64_t>(w) * info.gpuBytesPerPixel;
    const uint64_t bytes = rowBytes * h;
    Upload up{};
    {
        // The lock covers only the search for a spare buffer. It is released while memory is
        // allocated and the rows are converted, so other threads can do the same meanwhile. Taking
        // the spare out of the list makes it this call's own.
        Platform::os::MutexLock lock(uploadMutex_);
        reclaimUploads(false);
        for (size_t i = 0; i < spareUploads_.size(); ++i) {
            const SpareUpload& spare = spareUploads_[i];
            // A spare has to be large enough but at most twice the need, so a small texture does
            // not tie up a big buffer. A 256 by 256 texture at 4 bytes needs 262144 bytes and
            // takes a spare of up to 524288.
            if (spare.size >= bytes && spare.size <= bytes * 2) {
                up.buffer = spare.buffer;
                up.memory = spare.memory;
                up.size = spare.size;
                up.mapped = spare.mapped;
                spareUploads_.erase(spareUploads_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    if (!up.buffer) {
        VkBufferCreateInfo bci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        bci.size = bytes;
        bci.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
        VkResult vr = vkCreateBuffer(device_, &bci, nullptr, &up.buffer);
        if (vr != VK_SUCCESS) return resultFromVulkan(vr);
        VkMemoryRequirements req;
        vkGetBufferMemoryRequirements(device_, up.buffer, &req);
        int32_t type =
            memoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        mai.allocationSize = req.size;
        mai.memoryTypeIndex = static_cast<uint32_t>(type);
        vr = type < 0 ? VK_ERROR_OUT_OF_DEVICE_MEMORY : vkAllocateMemory(device_, &mai, nullptr, &up.memory);
        if (vr == VK_SUCCESS) vr = vkBindBufferMemory(device_, up.buffer, up.memory, 0);
        if (vr == VK_SUCCESS) vr = vkMapMemory(device_, up.memory, 0, VK_WHOLE_SIZE, 0, &up.mapped);
        // The mapping needs no separate undo, because freeing memory unmaps it. The new buffer has
        // not reached any shared list yet, so it is simply destroyed here.
        if (vr != VK_SUCCESS) {
            vkDestroyBuffer(device_, up.buffer, nullptr);
            if (up.memory) vkFreeMemory(device_, up.memory, nullptr);
            return resultFromVulkan(vr);
        }
        up.size = bytes;
    }
    const uint8_t* src = static_cast<const uint8_t*>(initial.data);
    uint8_t* dst = static_cast<uint8_t*>(up.mapped);
    for (uint32_t y = 0; y < h; ++y)
        FormatTable::expandRow(info, src + static_cast<size_t>(y) * initial.rowPitch, dst + y * rowBytes, w,
                               initial.rowPitch);
    VkResult vr;

    // Held until the function returns. Vulkan requires that a command pool, and the command
    // buffers recorded from it, be used by one thread at a time, and uploads_ and nextTicket_ are
    // shared as well.
    Platform::os::MutexLock lock(uploadMutex_);
    VkCommandBufferAllocateInfo cai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    cai.commandPool = uploadPool_;
    cai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    cai.commandBufferCount = 1;
    vr = vkAllocateCommandBuffers(device_, &cai, &up.commands);
    VkFenceCreateInfo fci{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    if (vr == VK_SUCCESS) vr = vkCreateFence(device_, &fci, nullptr, &up.fence);
    if (vr != VK_SUCCESS) {
        if (up.commands) vkFreeCommandBuffers(device_, uploadPool_, 1, &up.commands);
        // The staging buffer itself is still good, so it goes back to the spares or is freed
        // there. uploadMutex_ is already held, as that call requires.
        releaseUploadMemory(up.buffer, up.memory, up.size, up.mapped);
        return resultFromVulkan(vr);
    }
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(up.commands, &begin);
    VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    // Undefined as the old layout discards the previous contents, which is fine because the copy
    // overwrites the whole image. No source stage is given since nothing earlier has touched the
    // image.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture.image();
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dep.imageMemoryBarrierCount = 1;
    dep.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(up.commands, &dep);
    // Zero for the buffer's row length and image height means tightly packed rows, which matches
    // how they were written above.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {w, h, 1};
    vkCmdCopyBufferToImage(up.commands, up.buffer, texture.image(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    vkEndCommandBuffer(up.commands);
    VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    si.commandBufferCount = 1;
    si.pCommandBuffers = &up.commands;
    {
        // The context submits to the same queue, and Vulkan allows only one thread at a time on
        // it. This lock is taken inside uploadMutex_, so code that needs both must keep that order
        // to avoid a deadlock.
        Platform::os::MutexLock q(queueMutex_);
        vr = vkQueueSubmit(queue_, 1, &si, up.fence);
    }
    if (vr != VK_SUCCESS) {
        vkFreeCommandBuffers(device_, uploadPool_, 1, &up.commands);
        vkDestroyFence(device_, up.fence, nullptr);
        releaseUploadMemory(up.buffer, up.memory, up.size, up.mapped);
        return resultFromVulkan(vr);
    }
    up.ticket = nextTicket_++;
    texture.uploadTicket_ = up.ticket;
    // Records the state in which the submitted commands leave the image. The next barrier is built
    // from it, so it must match the barrier's new layout and the copy's write access.
    texture.track_ = {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT,
                      VK_ACCESS_2_TRANSFER_WRITE_BIT, true};
    uploads_.push_back(up);
    return kOk;
}

// Frees finished uploads (uploadMutex_ held).
void Device::reclaimUploads(bool wait) {
    // Entries still in use are moved down over the freed ones, keeping their order. If the first
    // and third of three have finished, the second moves to slot 0 and the list shrinks to one.
    size_t keep = 0;
    for (size_t i = 0; i < uploads_.size(); ++i) {
        Upload& up = uploads_[i];
        VkResult status =
            wait ? vkWaitForFences(device_, 1, &up.fence, VK_TRUE, UINT64_MAX) : vkGetFenceStatus(device_, up.fence);
        // After a lost device the work will never finish, so such an entry is released as well.
        // With other results, mainly VK_NOT_READY, the entry stays for a later call.
        if (status == VK_SUCCESS || status == VK_ERROR_DEVICE_LOST) {
            vkFreeCommandBuffers(device_, uploadPool_, 1, &up.commands);
            vkDestroyFence(device_, up.fence, nullptr);
            releaseUploadMemory(up.buffer, up.memory, up.size, up.mapped);
        } else {
            uploads_[keep++] = up;
        }
    }
    uploads_.resize(keep);
}

// Keeps a little staging memory for later uploads (uploadMutex_ held).
void Device::releaseUploadMemory(VkBuffer buffer, VkDeviceMemory memory, uint64_t size, void* mapped) {
    constexpr size_t kSpares = 4;
    // Up to four buffers stay allocated and mapped for upload to pick from; beyond that the buffer
    // is destroyed. The GPU must be done with it, because the next upload writes into it at once.
    if (spareUploads_.size() < kSpares) {
        spareUploads_.push_back({buffer, memory, size, mapped});
        return;
    }
    vkDestroyBuffer(device_, buffer, nullptr);
    vkFreeMemory(device_, memory, nullptr);
}

// Ticket 0 returns at once, and a ticket not found in the list has already been reclaimed, so its
// copy is finished. The lock is held during the wait, which makes uploads on other threads wait
// too.
void Device::waitUpload(uint64_t ticket) {
    if (ticket == 0) return;
    Platform::os::MutexLock lock(uploadMutex_);
    for (Upload& up : uploads_) {
        if (up.ticket == ticket) {
            vkWaitForFences(device_, 1, &up.fence, VK_TRUE, UINT64_MAX);
            break;
        }
    }
    reclaimUploads(false);
}

// Makes a mapped buffer into which the GPU copies pixels for the CPU to read. There may be two
// pitches: gpuPitch_ for the rows in the buffer, and cpuPitch_ for the rows handed to the reader.
Result Device::createStagingTexture(uint32_t width, uint32_t height, int32_t format,
                                    std::unique_ptr<StagingTexture>& out) {
    out.reset();
    const FormatInfo* info = FormatTable::find(format);
    if (!info || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return kInvalidArg;
    std::unique_ptr<StagingTexture> staging(new StagingTexture(*this, width, height, *info));
    // Rows start at multiples of 32 bytes: 10 pixels at 4 bytes are 40 bytes, which gives a pitch
    // of 64. A reader must step by the pitch and not by the width.
    staging->gpuPitch_ = alignUp(width * info->gpuBytesPerPixel, 32);
    // For these two formats the GPU's pixels differ from what the program expects, so a second
    // block of memory holds the converted rows. Other formats are read straight from the buffer
    // with a single pitch.
    if (info->emulation == Emulation::Alpha8 || info->emulation == Emulation::Yuy2) {
        staging->cpuPitch_ = alignUp(FormatTable::cpuRowBytes(*info, width), 32);
        staging->converted_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(staging->cpuPitch_) * height]);
        if (!staging->converted_) return kOutOfMemory;
    } else {
        staging->cpuPitch_ = staging->gpuPitch_;
    }
    VkBufferCreateInfo bci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bci.size = static_cast<VkDeviceSize>(staging->gpuPitch_) * height;
    bci.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VkResult vr = vkCreateBuffer(device_, &bci, nullptr, &staging->buffer_);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(device_, staging->buffer_, &req);
    if (const Result r = allocateHostMemory(req, kOutOfMemory, staging->memory_, staging->coherent_); failed(r))
        return r;
    vr = vkBindBufferMemory(device_, staging->buffer_, staging->memory_, 0);
    void* mapped = nullptr;
    if (vr == VK_SUCCESS) vr = vkMapMemory(device_, staging->memory_, 0, VK_WHOLE_SIZE, 0, &mapped);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    staging->mapped_ = static_cast<uint8_t*>(mapped);
    out = std::move(staging);
    return kOk;
}

// Prefers cached memory, since the CPU reads these pixels back and uncached reads are very slow,
// and otherwise takes host-visible memory of another kind. The caller picks the result for a
// missing type: kOutOfMemory for a plain staging buffer, kNotImplemented for a renderable one.
Result Device::allocateHostMemory(const VkMemoryRequirements& req, Result noType, VkDeviceMemory& out, bool& coherent) {
    int32_t type =
        memoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
    if (type < 0) type = memoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
    if (type < 0) return noType;
    // Cached memory need not be coherent, so this has to be kept with the allocation: without
    // coherence the CPU cache must be invalidated before reading.
    coherent = memoryTypeCoherent(type);
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    mai.allocationSize = req.size;
    mai.memoryTypeIndex = static_cast<uint32_t>(type);
    const VkResult vr = vkAllocateMemory(device_, &mai, nullptr, &out);
    return vr == VK_SUCCESS ? kOk : resultFromVulkan(vr);
}

// Makes a staging texture that the GPU can draw into directly, by laying a linear render target
// over the host memory, so no copy is needed before the CPU reads. Emulated formats are refused
// because their pixels would need converting first.
Result Device::createRenderableStaging(uint32_t width, uint32_t height, int32_t format,
                                       std::unique_ptr<StagingTexture>& out) {
    out.reset();
    const FormatInfo* info = FormatTable::find(format);
    if (!info || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return kInvalidArg;
    if (info->emulation != Emulation::None) return kNotImplemented;
    VkFormatProperties fp;
    vkGetPhysicalDeviceFormatProperties(physical_, static_cast<VkFormat>(info->vkFormat), &fp);
    if (!(fp.linearTilingFeatures & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)) return kNotImplemented;

    std::unique_ptr<StagingTexture> staging(new StagingTexture(*this, width, height, *info));
    std::unique_ptr<Texture> target(
        new Texture(*this, TextureDesc{width, height, format, 1, kBindRenderTarget}, *info));
    VkResult vr = static_cast<VkResult>(
        createImage(*target, VK_IMAGE_TILING_LINEAR, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, target->image_));
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(device_, target->image_, &req);
    if (const Result r = allocateHostMemory(req, kNotImplemented, staging->memory_, staging->coherent_); failed(r))
        return r;
    // The image uses the staging texture's memory: the texture frees none of its own.
    staging->target_ = std::move(target);
    vr = vkBindImageMemory(device_, staging->target_->image_, staging->memory_, 0);
    void* mapped = nullptr;
    if (vr == VK_SUCCESS) vr = vkMapMemory(device_, staging->memory_, 0, VK_WHOLE_SIZE, 0, &mapped);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    VkImageSubresource sub{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
    VkSubresourceLayout layout;
    vkGetImageSubresourceLayout(device_, staging->target_->image_, &sub, &layout);
    if (layout.rowPitch > UINT32_MAX || layout.rowPitch < static_cast<uint64_t>(width) * info->gpuBytesPerPixel)
        return kNotImplemented;
    staging->mapped_ = static_cast<uint8_t*>(mapped) + layout.offset;
    // The driver sets the pitch of a linear image, so the 32-byte rounding of createStagingTexture
    // does not apply. Without conversion the CPU and GPU rows are the same.
    staging->gpuPitch_ = staging->cpuPitch_ = static_cast<uint32_t>(layout.rowPitch);
    staging->target_->track_.layout = VK_IMAGE_LAYOUT_UNDEFINED;
    out = std::move(staging);
    return kOk;
}

// No Vulkan call is made here: the object gets its contents in CPU memory, and the initial data,
// when given, must hold at least size bytes.
Result Device::createBuffer(BufferKind kind, uint32_t size, const void* initialData, std::unique_ptr<Buffer>& out) {
    out.reset();
    if (size == 0) return kInvalidArg;
    // Constant buffers must be a multiple of 16 bytes, one four-float register, and at most 65536
    // bytes. So 48 is accepted and 40 is refused.
    if (kind == BufferKind::Constant && (size % 16 != 0 || size > 65536)) return kInvalidArg;
    std::unique_ptr<Buffer> buffer(new (std::nothrow) Buffer(kind, size));
    if (!buffer) return kOutOfMemory;
    if (initialData) std::memcpy(buffer->mutableContents(), initialData, size);
    out = std::move(buffer);
    return kOk;
}

// Reflects the code first, then moves the SPIR-V out of the reflection into the shader and strips
// it. Reflection has to see the code before the HLSL decorations are removed. Code for a stage
// other than the requested one is refused.
Result Device::createShader(ShaderStage stage, const void* code, size_t length, std::unique_ptr<Shader>& out) {
    out.reset();
    std::unique_ptr<Shader> shader(new Shader(*this, nextObjectId_++));
    Result r = ShaderReflection::reflect(code, length, shader->reflection_);
    if (failed(r)) return r;
    if (shader->reflection_.stage != stage) return kInvalidArg;
    shader->spirv_ = shader->reflection_.spirv;
    shader->reflection_.spirv.clear();
    SpirvPatch::stripHlslDecorations(shader->spirv_);
    out = std::move(shader);
    return kOk;
}

// Checks the vertex elements against the shader that will read them, so a mismatch shows up here
// and not at draw time. Elements the shader does not read are allowed.
Result Device::createInputLayout(const InputElement* elements, uint32_t count, const void* vertexCode, size_t length,
                                 std::unique_ptr<InputLayout>& out) {
    out.reset();
    ShaderReflection vs;
    Result r = ShaderReflection::reflect(vertexCode, length, vs);
    if (failed(r)) return r;
    if (vs.stage != ShaderStage::Vertex || (count && !elements)) return kInvalidArg;
    std::vector<InputElement> list(elements, elements + count);
    uint32_t offset = 0;
    for (InputElement& e : list) {
        const uint32_t bytes = InputLayout::elementBytes(e.format);
        if (bytes == 0) return kInvalidArg;
        // An appended element starts where the previous one in the list ended. With a 12-byte
        // position at 0, an appended 8-byte element lands at 12 and the next one at 20. An
        // explicit offset moves the running position as well.
        if (e.offset == kAppendAligned) e.offset = offset;
        offset = e.offset + bytes;
    }
    // Every input the shader reads must be fed.
    for (const InterfaceVariable& in : vs.stageInputs) {
        bool fed = false;
        for (const InputElement& e : list) {
            std::string upper = e.semanticName;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Only the element's name is converted to upper case, so in.semantic has to be in
            // upper case already for the two to match. The index must match too: TEXCOORD0 does
            // not feed TEXCOORD1.
            if (upper == in.semantic && e.semanticIndex == in.semanticIndex) fed = true;
        }
        if (!fed) return kInvalidArg;
    }
    out = std::make_unique<InputLayout>(nextObjectId_++, std::move(list));
    return kOk;
}

Result Device::createBlendState(const BlendDesc& desc, std::unique_ptr<BlendState>& out) {
    out.reset();
    auto factorOk = [](uint8_t f) {
        // The valid factors form two separate ranges, and values between them are refused. The
        // checks apply only when blending is enabled, so a disabled description may hold unset
        // factors.
        return (f >= kBlendZero && f <= kBlendSrcAlphaSat) || (f >= kBlendFactor && f <= kBlendInvSrc1Alpha);
    };
    auto opOk = [](uint8_t o) { return o >= kBlendOpAdd && o <= kBlendOpMax; };
    if (desc.enable && (!factorOk(desc.src) || !factorOk(desc.dst) || !factorOk(desc.srcAlpha) ||
                        !factorOk(desc.dstAlpha) || !opOk(desc.op) || !opOk(desc.opAlpha)))
        return kInvalidArg;
    out = std::make_unique<BlendState>(desc);
    return kOk;
}

Result Device::createRasterizerState(const RasterizerDesc& desc, std::unique_ptr<RasterizerState>& out) {
    out.reset();
    if ((desc.fill != kFillSolid && desc.fill != kFillWireframe) || desc.cull < kCullNone || desc.cull > kCullBack)
        return kInvalidArg;
    out = std::make_unique<RasterizerState>(desc);
    return kOk;
}

// Translates the description into a Vulkan sampler and refuses unknown filters and address modes.
// An address mode sets its output only when it returns true.
Result Device::createSamplerState(const SamplerDesc& desc, std::unique_ptr<SamplerState>& out) {
    out.reset();
    auto address = [](uint8_t a, VkSamplerAddressMode& m) {
        switch (a) {
        case kAddressWrap: m = VK_SAMPLER_ADDRESS_MODE_REPEAT; return true;
        case kAddressMirror: m = VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT; return true;
        case kAddressClamp: m = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE; return true;
        case kAddressBorder: m = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER; return true;
        case kAddressMirrorOnce: m = VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE; return true;
        default: return false;
        }
    };
    VkSamplerCreateInfo ci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    if (desc.filter != kFilterPoint && desc.filter != kFilterLinear) return kInvalidArg;
    if (!address(desc.addressU, ci.addressModeU) || !address(desc.addressV, ci.addressModeV) ||
        !address(desc.addressW, ci.addressModeW))
        return kInvalidArg;
    const VkFilter filter = desc.filter == kFilterLinear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    ci.magFilter = ci.minFilter = filter;
    ci.mipmapMode = desc.filter == kFilterLinear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    ci.compareOp = VK_COMPARE_OP_ALWAYS;
    ci.minLod = 0;
    // Both limits at 0 keep sampling on the first mip level, the only one that createImage gives
    // an image.
    ci.maxLod = 0;
    const float* b = desc.border;
    // Core Vulkan offers only fixed border colours, so the request is mapped to one of three. Zero
    // alpha gives transparent black, black with another alpha gives opaque black, and the rest
    // give opaque white; a border of 0.5, 0, 0, 1 therefore becomes white.
    if (b[3] == 0)
        ci.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    else if (b[0] == 0 && b[1] == 0 && b[2] == 0)
        ci.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
    else
        ci.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    std::unique_ptr<SamplerState> s(new SamplerState(*this, desc));
    VkResult vr = vkCreateSampler(device_, &ci, nullptr, &s->sampler_);
    if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    out = std::move(s);
    return kOk;
}

void Device::retire(const Retired& objects) {
    // Work being recorded may still use the objects; work submitted before it
    // may too, until it completes.
    // The flag is read before the serial: a submission ends by raising the
    // serial and then clearing the flag, so a flag seen clear comes with the
    // serial after the one just submitted, never the one before it.
    Retired r = objects;
    const bool recording = recording_.load();
    const uint64_t serial = recordingSerial_.load();
    // With recordingSerial_ at 7, an object retired during recording waits for serial 7, and one
    // retired between recordings waits for 6, the last submission that can have used it.
    r.serial = recording ? serial : serial - 1;
    {
        // The lock ends with this block because collectRetired takes the same mutex right after
        // it.
        Platform::os::MutexLock lock(retireMutex_);
        // The list stays in serial order: a retire on another thread may have
        // read the serial after a submission and added its objects first.
        auto at = retired_.end();
        while (at != retired_.begin() && std::prev(at)->serial > r.serial) --at;
        retired_.insert(at, r);
        retiredBytes_.fetch_add(r.bytes, std::memory_order_relaxed);
    }
    collectRetired();
}

// Called by collectRetired with retireMutex_ held, for objects the GPU has finished with. Views go
// before their image, and the image and buffer before the memory under them. Null handles are
// skipped, so an entry needs to fill in only what it owns.
void Device::destroyRetired(const Retired& r) {
    for (VkImageView v : r.views) {
        if (v) vkDestroyImageView(device_, v, nullptr);
    }
    if (r.image) vkDestroyImage(device_, r.image, nullptr);
    if (r.buffer) vkDestroyBuffer(device_, r.buffer, nullptr);
    if (r.memory) vkFreeMemory(device_, r.memory, nullptr);
    if (r.sampler) vkDestroySampler(device_, r.sampler, nullptr);
    if (r.pipeline) vkDestroyPipeline(device_, r.pipeline, nullptr);
    if (r.pipelineLayout) vkDestroyPipelineLayout(device_, r.pipelineLayout, nullptr);
    if (r.setLayout) vkDestroyDescriptorSetLayout(device_, r.setLayout, nullptr);
    retiredBytes_.fetch_sub(r.bytes, std::memory_order_relaxed);
}

// Frees the entries whose serial has completed and stops at the first that has not. With serials
// 4, 5, 7 and completedSerial_ at 5, the first two go. The front is erased in one step after the
// loop.
void Device::collectRetired() {
    const uint64_t done = completedSerial_.load();
    Platform::os::MutexLock lock(retireMutex_);
    // Oldest first: what waits behind an incomplete serial is newer still.
    size_t freed = 0;
    while (freed < retired_.size() && retired_[freed].serial <= done) destroyRetired(retired_[freed++]);
    if (freed > 0) retired_.erase(retired_.begin(), retired_.begin() + static_cast<std::ptrdiff_t>(freed));
}

size_t Device::retiredWaiting() {
    Platform::os::MutexLock lock(retireMutex_);
    return retired_.size();
}

// The count goes on rising after the text is full, so it still tells how many messages arrived.
// The limit is checked before appending, so the last message goes in whole and the text may end up
// a little longer than 16384 characters.
void Device::addValidationMessage(const char* text) {
    Platform::os::MutexLock lock(messageMutex_);
    ++messageCount_;
    if (messages_.size() < 16384) {
        messages_ += text;
        messages_ += '\n';
    }
}

uint32_t Device::validationMessageCount() const {
    Platform::os::MutexLock lock(messageMutex_);
    return messageCount_;
}

// Returns a copy made under the lock, so the caller can read it while other threads add messages.
std::string Device::validationMessages() const {
    Platform::os::MutexLock lock(messageMutex_);
    return messages_;
}

void Device::clearValidationMessages() {
    Platform::os::MutexLock lock(messageMutex_);
    messageCount_ = 0;
    messages_.clear();
}

}  // namespace Platform::gpu
