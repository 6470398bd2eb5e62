/*
 * Turns what a window shows at this moment into a PNG on disk in two steps: GDI copies the pixels
 * into a 32-bit bitmap, then the Windows Imaging Component encodes that bitmap. SaveWindowPicture
 * owns the bitmap between the steps and deletes it whether or not the encoding worked. COM is set
 * up around the encoding alone, and a failed encoding is followed by an attempt to delete the
 * output file.
 */
#include "tools/kestro/win32/window_picture.h"

#include <wincodec.h>

#include "platform/win32/utf16_text.h"

namespace kestrova::kestro::win32 {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
  // Gives the address of the inner pointer, so that &object fits the out-parameters of COM calls.
  // It does not release what p already holds, so each object is filled once.
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

// Copies the client area of WINDOW into a new bitmap. The window's own DC
// holds what it and its children drew (PrintWindow gives a blank picture on
// some systems).
HBITMAP CopyClientArea(HWND window, int& width, int& height) {
  RECT client{};
  GetClientRect(window, &client);
  width = client.right;
  height = client.bottom;
  if (width <= 0 || height <= 0) return nullptr;
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down: its first row in memory is the top row of the
  // window.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before the DC is deleted and before the imaging component
    // reads it.
    SelectObject(memory, old);
  }
  DeleteDC(memory);
  ReleaseDC(window, source);
  return bitmap;
}

bool Encode(HBITMAP bitmap, const std::wstring& file, std::string& error) {
  Released<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))) {
    error = "no imaging component";
    return false;
  }
  Released<IWICBitmap> image;
  if (FAILED(factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &image))) {
    error = "the picture cannot be read";
    return false;
  }
  Released<IWICStream> stream;
  Released<IWICBitmapEncoder> encoder;
  Released<IWICBitmapFrameEncode> frame;
  UINT width = 0, height = 0;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // The chain stops at the first failure, and its order matters: the stream needs its file before
  // the encoder takes it, the frame needs Initialize before its size and format, and the frame is
  // committed before the encoder.
  const bool written =
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
      SUCCEEDED(frame->Initialize(nullptr)) && SUCCEEDED(image->GetSize(&width, &height)) &&
      SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
      SUCCEEDED(frame->WriteSource(image.p, nullptr)) && SUCCEEDED(frame->Commit()) &&
      SUCCEEDED(encoder->Commit());
  if (!written) error = "the file cannot be written";
  return written;
}

}  // namespace

bool SaveWindowPicture(HWND window, const std::string& file, std::string& error) {
  int width = 0, height = 0;
  HBITMAP bitmap = CopyClientArea(window, width, height);
  if (!bitmap) {
    error = "the window has no picture";
    return false;
  }
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool saved = Encode(bitmap, platform::Wide(file), error);
  // CoInitializeEx fails when the thread already runs COM in another mode; the encoding is still
  // tried, but there is then no call of ours to balance. S_FALSE, for a thread already set up the
  // same way, counts as success and does need the balance.
  if (SUCCEEDED(com)) CoUninitialize();
  DeleteObject(bitmap);
  if (!saved) DeleteFileW(platform::Wide(file).c_str());
  return saved;
}

}  // namespace kestrova::kestro::win32
