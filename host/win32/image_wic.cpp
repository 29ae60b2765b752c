// GIF decoding through the Windows Imaging Component, reading from memory: the
// pictures are compiled into the program and no file is read at run time. Like
// the decoder on the other platforms, the first frame is placed on the GIF's
// logical screen, black where it does not reach, and every pixel keeps the colour
// its palette entry names, transparent or not.
#include "host/win32/windows.h"

// After windows.h, which it needs first.
#include <wincodec.h>

#include <cstdio>
#include <limits>

#include "host/common/image.h"

namespace host {
namespace {

constexpr UINT kPaletteSize = 256;

// Releases a COM interface when it goes out of scope.
template <class Interface>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  Com(Com&&) = delete;
  Com& operator=(Com&&) = delete;
  ~Com() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Interface** Out() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM for this thread while decoding, unless the thread already has it.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ComScope(ComScope&&) = delete;
  ComScope& operator=(ComScope&&) = delete;
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

bool Failed(HRESULT result, const char* step, std::string& error) {
  if (SUCCEEDED(result)) return false;
  char line[96];
  std::snprintf(line, sizeof line, "%s failed (0x%08lX)", step, static_cast<unsigned long>(result));
  error = line;
  return true;
}

// A number of the GIF's metadata, such as "/logscrdesc/Width"; fallback if absent.
UINT ReadNumber(IWICMetadataQueryReader* reader, const wchar_t* name, UINT fallback) {
  if (reader == nullptr) return fallback;
  PROPVARIANT value;
  PropVariantInit(&value);
  UINT result = fallback;
  if (SUCCEEDED(reader->GetMetadataByName(name, &value)) && value.vt == VT_UI2) result = value.uiVal;
  PropVariantClear(&value);
  return result;
}

struct Frame {
  UINT width = 0;
  UINT height = 0;
  UINT left = 0;
  UINT top = 0;
  std::vector<BYTE> indices;
  WICColor colours[kPaletteSize] = {};
  UINT colour_count = 0;
};

bool ReadFrame(IWICImagingFactory* factory, IWICBitmapFrameDecode* source, Frame& frame, std::string& error) {
  if (Failed(source->GetSize(&frame.width, &frame.height), "GetSize", error)) return false;
  Com<IWICMetadataQueryReader> metadata;
  source->GetMetadataQueryReader(metadata.Out());
  frame.left = ReadNumber(metadata.get(), L"/imgdesc/Left", 0);
  frame.top = ReadNumber(metadata.get(), L"/imgdesc/Top", 0);

  Com<IWICPalette> palette;
  if (Failed(factory->CreatePalette(palette.Out()), "CreatePalette", error)) return false;
  if (Failed(source->CopyPalette(palette.get()), "CopyPalette", error)) return false;
  if (Failed(palette->GetColors(kPaletteSize, frame.colours, &frame.colour_count), "GetColors", error)) return false;

  // GIF frames decode as 8-bit palette indices, which keep every entry's colour
  // even where the file marks it transparent.
  WICPixelFormatGUID format{};
  if (Failed(source->GetPixelFormat(&format), "GetPixelFormat", error)) return false;
  if (!IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) {
    error = "the frame is not 8-bit indexed";
    return false;
  }
  frame.indices.resize(static_cast<std::size_t>(frame.width) * frame.height);
  return !Failed(
      source->CopyPixels(nullptr, frame.width, static_cast<UINT>(frame.indices.size()), frame.indices.data()),
      "CopyPixels", error);
}

void Compose(const Frame& frame, Image& out) {
  out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  for (UINT y = 0; y < frame.height; ++y) {
    for (UINT x = 0; x < frame.width; ++x) {
      const UINT sx = frame.left + x;
      const UINT sy = frame.top + y;
      if (sx >= static_cast<UINT>(out.width) || sy >= static_cast<UINT>(out.height)) continue;
      const BYTE index = frame.indices[static_cast<std::size_t>(y) * frame.width + x];
      if (index >= frame.colour_count) continue;
      const WICColor argb = frame.colours[index];  // 0xAARRGGBB
      out.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(out.width) + sx] =
          ((argb >> 16U) & 0xFFU) | (argb & 0xFF00U) | ((argb & 0xFFU) << 16U);
    }
  }
}

}  // namespace

bool DecodeGif(std::span<const unsigned char> file, Image& out, std::string& error) {
  if (file.size() > std::numeric_limits<DWORD>::max()) {
    error = "file too large";
    return false;
  }
  ComScope com;
  Com<IWICImagingFactory> factory;
  if (Failed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.Out())),
             "creating the imaging factory", error)) {
    return false;
  }
  Com<IWICStream> stream;
  if (Failed(factory->CreateStream(stream.Out()), "CreateStream", error)) return false;
  // WIC only reads through the pointer, though its signature takes it writable.
  auto* bytes = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(file.data()));
  if (Failed(stream->InitializeFromMemory(bytes, static_cast<DWORD>(file.size())), "InitializeFromMemory", error)) {
    return false;
  }
  Com<IWICBitmapDecoder> decoder;
  if (Failed(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.Out()),
             "decoding", error)) {
    return false;
  }
  GUID container{};
  if (FAILED(decoder->GetContainerFormat(&container)) || !IsEqualGUID(container, GUID_ContainerFormatGif)) {
    error = "not a GIF file";
    return false;
  }
  Com<IWICBitmapFrameDecode> source;
  if (Failed(decoder->GetFrame(0, source.Out()), "GetFrame", error)) return false;
  Frame frame;
  if (!ReadFrame(factory.get(), source.get(), frame, error)) return false;

  Com<IWICMetadataQueryReader> screen;
  decoder->GetMetadataQueryReader(screen.Out());
  out.width = static_cast<int>(ReadNumber(screen.get(), L"/logscrdesc/Width", frame.width));
  out.height = static_cast<int>(ReadNumber(screen.get(), L"/logscrdesc/Height", frame.height));
  Compose(frame, out);
  return true;
}

}  // namespace host
