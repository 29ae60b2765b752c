/*
 * Drives giflib through a GIF in the order the format needs: screen and colour table, loop
 * extension, then control block, descriptor and pixels for each frame. The constructor writes all
 * that precedes the first frame, and AddFrame then runs once per frame. Finish must come last,
 * because it gives up the encoder. Failed writes surface as a Failure that carries the file's
 * name.
 */
#include "tools/preview/gif_writer.h"

#include <gif_lib.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "tools/preview/failure.h"

namespace preview {
namespace {

// The application extension that browsers read as "repeat": a count of 0 is forever.
constexpr char kLoopApplication[] = "NETSCAPE2.0";
constexpr GifByteType kLoopForever[] = {1, 0, 0};  // sub-block 1, then the count, little-endian

Failure GifFailure(const std::string& name, int code) {
  const char* reason = GifErrorString(code);
  return Failure("cannot write '" + name + "': " + (reason != nullptr ? reason : "giflib error"));
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// A table of a power of two entries that leaves room for the unchanged mark.
std::unique_ptr<ColorMapObject, MapDeleter> ColourTable(const Palette& palette) {
  // The extra one is the mark. Three colours need 4 entries, so 2 bits; four colours need 5, so 3
  // bits and 8 entries, the spare ones black.
  const int entries = 1 << GifBitSize(static_cast<int>(palette.colours().size()) + 1);
  std::vector<GifColorType> colours(static_cast<std::size_t>(entries), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.colours().size(); ++i) {
    // For example, 0x00FF8000 gives red 0, green 128 and blue 255.
    const host::Colour c = palette.colours()[i];  // &H00BBGGRR
    colours[i] = {static_cast<GifByteType>(c & 0xFFU), static_cast<GifByteType>((c >> 8U) & 0xFFU),
                  static_cast<GifByteType>((c >> 16U) & 0xFFU)};
  }
  return std::unique_ptr<ColorMapObject, MapDeleter>(GifMakeMapObject(entries, colours.data()));
}

}  // namespace

// A deleter may run while another exception unwinds, so the error is dropped instead of thrown.
void GifWriter::Closer::operator()(GifFileType* gif) const {
  int ignored = 0;
  EGifCloseFile(gif, &ignored);
}

GifWriter::GifWriter(int descriptor, std::string name, int width, int height, const Palette& palette)
    : name_(std::move(name)) {
  int code = 0;
  gif_.reset(EGifOpenFileHandle(descriptor, &code));
  if (!gif_) {
    // No encoder exists yet to own the descriptor, so it is closed here; later failures leave that
    // to Closer.
    close(descriptor);
    throw GifFailure(name_, code);
  }
  const auto table = ColourTable(palette);
  if (!table) throw GifFailure(name_, E_GIF_ERR_NOT_ENOUGH_MEM);
  EGifSetGifVersion(gif_.get(), true);  // the delays and the loop need GIF89a
  Check(EGifPutScreenDesc(gif_.get(), width, height, table->BitsPerPixel, 0, table.get()));
  PutLoopForever();
}

void GifWriter::Check(int status) {
  if (status != GIF_ERROR) return;
  throw GifFailure(name_, gif_->Error);
}

void GifWriter::PutLoopForever() {
  Check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE));
  // The length leaves out the string's final zero byte, so 11 bytes are written.
  Check(EGifPutExtensionBlock(gif_.get(), sizeof kLoopApplication - 1, kLoopApplication));
  Check(EGifPutExtensionBlock(gif_.get(), sizeof kLoopForever, kLoopForever));
  Check(EGifPutExtensionTrailer(gif_.get()));
}

void GifWriter::AddFrame(host::PixelRect area, std::span<std::uint8_t> pixels, int delay_cs, int unchanged) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame paints over this one
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = unchanged < 0 ? NO_TRANSPARENT_COLOR : unchanged;
  GifByteType extension[4];
  const auto size = static_cast<int>(EGifGCBToExtension(&control, extension));
  Check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, size, extension));
  Check(EGifPutImageDesc(gif_.get(), area.x, area.y, area.width, area.height, false, nullptr));
  // One call takes the rectangle's rows end to end, so the span must hold exactly width times
  // height indices.
  Check(EGifPutLine(gif_.get(), pixels.data(), static_cast<int>(pixels.size())));
}

void GifWriter::Finish() {
  // The pointer is released before the close, so that Closer cannot close and free the same file
  // again.
  int code = 0;
  // EGifCloseFile frees the file whatever the outcome.
  if (EGifCloseFile(gif_.release(), &code) == GIF_ERROR) throw GifFailure(name_, code);
}

}  // namespace preview
