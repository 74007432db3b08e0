#include "plugin/ImageFileReader.h"

#include "core/Exception.h"
#include "media/image/ImageBuffer.h"
#include "media/image/ImageService.h"
#include "media/image/PixelFormat.h"

namespace Plugin {
namespace {

using namespace std::string_literals;

Media::ImageService& imageService() {
    Media::ImageService* images = Media::ImageService::get();
    if (images == nullptr) throw System::messageException("Plugin::ImageFileReader", "no image service.");
    return *images;
}

}  // namespace

ImageFileReader::ImageFileReader() {
    name = L"WIC image file reader";
    filter = L"PngFile (*.png)\0*.png\0JpegFile (*.jpg)\0*.jpg\0BmpFile (*.bmp)\0*.bmp\0GifFile (*.gif)\0*.gif\0\0"s;
    flags = kVideo | kImage;
}

std::shared_ptr<InputFile> ImageFileReader::open(const std::wstring& path) {
    // The header alone gives the size: the pixels are decoded by the read,
    // once the size has been weighed, so a small file declaring a huge
    // picture takes no memory by being opened.
    uint32_t width = 0, height = 0;
    imageService().readSize(path, width, height);
    auto file = std::make_shared<InputImageFile>(path);
    file->info.flags = InputFile::kVideo;
    file->info.frameCount = 1;
    file->info.rate = 1;
    file->info.scale = 1;
    file->info.videoFormat = Media::PixelFormat::kR8G8B8A8Unorm;
    file->info.width = static_cast<int32_t>(width);
    file->info.height = static_cast<int32_t>(height);
    return file;
}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputImageFile::readVideo(int32_t) {
    return imageService().loadFromFile(path_);
}

}  // namespace Plugin
