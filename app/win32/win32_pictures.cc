#include "app/win32/win32_pictures.h"

#include <wincodec.h>

#include <vector>

#include "platform/resources.h"

namespace kestrova::app::win32 {

namespace {

template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

// BYTES (a PNG) as premultiplied 32-bit BGRA pixels, top row first.
bool Decode(std::string_view bytes, std::vector<unsigned char>& pixels, UINT& width, UINT& height) {
  Released<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))) {
    return false;
  }
  Released<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream))) return false;
  auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  if (FAILED(stream->InitializeFromMemory(data, static_cast<DWORD>(bytes.size())))) return false;
  Released<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnLoad,
                                              &decoder))) {
    return false;
  }
  Released<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return false;
  Released<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter))) return false;
  if (FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
    return false;
  }
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return false;
  pixels.resize(static_cast<std::size_t>(width) * height * 4);
  return SUCCEEDED(
      converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()));
}

HBITMAP MakeBitmap(const unsigned char* pixels, int width, int height, int stride) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* out = static_cast<unsigned char*>(bits);
  for (int y = 0; y < height; ++y) {
    std::copy(pixels + y * stride, pixels + y * stride + width * 4, out + y * width * 4);
  }
  return bitmap;
}

}  // namespace

Picture LoadPicture(std::string_view resource) {
  const std::optional<std::string_view> bytes = platform::FindResource(resource);
  if (!bytes) return {};
  std::vector<unsigned char> pixels;
  UINT width = 0, height = 0;
  if (!Decode(*bytes, pixels, width, height)) return {};
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.bitmap = MakeBitmap(pixels.data(), picture.width, picture.height, picture.width * 4);
  return picture;
}

std::string_view PictureResource(PictureId picture) {
  switch (picture) {
    case PictureId::Side:
      return "SIDEPNG";
    case PictureId::Header:
      return "HEADPNG";
    case PictureId::Folder:
      return "FOLDPNG";
    case PictureId::None:
      break;
  }
  return "";
}

HIMAGELIST MakeImageList() {
  const std::optional<std::string_view> bytes = platform::FindResource("ICONSPNG");
  if (!bytes) return nullptr;
  std::vector<unsigned char> pixels;
  UINT width = 0, height = 0;
  if (!Decode(*bytes, pixels, width, height) || width != 16 * kImageListSize || height != 16) {
    return nullptr;
  }
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, kImageListSize, 0);
  if (!list) return nullptr;
  for (int i = 0; i < kImageListSize; ++i) {
    HBITMAP icon = MakeBitmap(pixels.data() + i * 16 * 4, 16, 16, static_cast<int>(width) * 4);
    ImageList_Add(list, icon, nullptr);
    ::DeleteObject(icon);
  }
  return list;
}

void DrawPicture(HDC dc, const Picture& picture, int x, int y) {
  if (!picture.bitmap) return;
  HDC source = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(source, picture.bitmap);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, x, y, picture.width, picture.height, source, 0, 0, picture.width, picture.height,
               blend);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

}  // namespace kestrova::app::win32
