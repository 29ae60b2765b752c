/*
 * Decodes the first image of a GIF held in memory, reading it once from front to back. ReadGif
 * takes header, colour tables and data blocks through a Cursor, whose truncated flag stays set
 * once a read has passed the end, so that several reads can share one check. Decompress expands
 * the joined blocks into colour indices by LZW, and RowOrder tells where each stored row belongs.
 * The caller's image is written only after the last check has passed.
 */
#include "host/common/gif_reader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {
namespace {

constexpr unsigned char kImageSeparator = 0x2C;
constexpr unsigned char kExtensionIntroducer = 0x21;
constexpr unsigned char kTrailer = 0x3B;
constexpr unsigned kColourTableFlag = 0x80;
constexpr unsigned kInterlaceFlag = 0x40;
constexpr unsigned kTableSizeMask = 0x07;
constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;

// Reads the file front to back; any read past its end marks it truncated.
class Cursor {
 public:
  explicit Cursor(std::span<const unsigned char> file) : file_(file) {}

  [[nodiscard]] bool truncated() const { return truncated_; }

  unsigned Byte() {
    if (at_ >= file_.size()) {
      truncated_ = true;
      return 0;
    }
    return file_[at_++];
  }

  unsigned Word() {
    // Read in a statement of its own, since the operands of | may be evaluated in either order; 80
    // 07 must give 0x0780.
    const unsigned low = Byte();
    return low | (Byte() << 8U);
  }

  std::span<const unsigned char> Take(std::size_t count) {
    // The subtraction cannot wrap, as at_ never exceeds the size. A short read hands out nothing,
    // not the part that is left.
    if (file_.size() - at_ < count) {
      truncated_ = true;
      at_ = file_.size();
      return {};
    }
    const std::span<const unsigned char> taken = file_.subspan(at_, count);
    at_ += count;
    return taken;
  }

  // The data sub-blocks that follow an image or an extension, joined.
  std::vector<unsigned char> SubBlocks() {
    std::vector<unsigned char> data;
    // A zero length ends the list; Byte also gives zero past the end, so a cut-off file stops here
    // too.
    for (unsigned size = Byte(); size != 0 && !truncated_; size = Byte()) {
      const std::span<const unsigned char> block = Take(size);
      data.insert(data.end(), block.begin(), block.end());
    }
    return data;
  }

  void SkipSubBlocks() {
    for (unsigned size = Byte(); size != 0 && !truncated_; size = Byte()) static_cast<void>(Take(size));
  }

 private:
  std::span<const unsigned char> file_;
  std::size_t at_ = 0;
  bool truncated_ = false;
};

using ColourTable = std::vector<Colour>;

ColourTable ReadTable(Cursor& cursor, unsigned flags) {
  // The low three bits are an exponent: 0 gives 2 entries, 7 gives 256.
  const std::size_t entries = std::size_t{2} << (flags & kTableSizeMask);
  const std::span<const unsigned char> bytes = cursor.Take(entries * 3);
  ColourTable table;
  for (std::size_t e = 0; e + 2 < bytes.size(); e += 3) {
    table.push_back(static_cast<Colour>(bytes[e]) | (static_cast<Colour>(bytes[e + 1]) << 8U) |
                    (static_cast<Colour>(bytes[e + 2]) << 16U));
  }
  return table;
}

// The variable-length LZW codes of an image's data, least significant bit first.
class CodeReader {
 public:
  explicit CodeReader(const std::vector<unsigned char>& data) : data_(data) {}

  std::optional<unsigned> Next(int bits) {
    // At most 11 bits are held when a byte is added, so the buffer never holds more than 19 of its
    // 32.
    while (held_ < bits) {
      if (at_ >= data_.size()) return std::nullopt;
      buffer_ |= static_cast<std::uint32_t>(data_[at_++]) << static_cast<unsigned>(held_);
      held_ += 8;
    }
    const unsigned code = buffer_ & ((1U << static_cast<unsigned>(bits)) - 1U);
    buffer_ >>= static_cast<unsigned>(bits);
    held_ -= bits;
    return code;
  }

 private:
  const std::vector<unsigned char>& data_;
  std::size_t at_ = 0;
  std::uint32_t buffer_ = 0;
  int held_ = 0;
};

// Expands the image's codes into `count` colour indices. Data that ends early
// leaves the rest at index 0, as giflib's reader does with a short image.
bool Decompress(const std::vector<unsigned char>& data, int min_code_size, std::size_t count,
                std::vector<unsigned char>& indices, std::string& error) {
  if (min_code_size < 2 || min_code_size > 8) {
    error = "bad LZW code size";
    return false;
  }
  const unsigned clear = 1U << static_cast<unsigned>(min_code_size);
  const unsigned end = clear + 1;
  // A code's string is kept as the code for all but its last index (prefix) and that last index
  // (suffix).
  std::array<std::uint16_t, kMaxCodes> prefix{};
  std::array<unsigned char, kMaxCodes> suffix{};
  std::array<unsigned char, kMaxCodes> first{};  // the first index of each code's string
  std::vector<unsigned char> stack;
  for (unsigned c = 0; c < clear; ++c) {
    suffix[c] = static_cast<unsigned char>(c);
    first[c] = static_cast<unsigned char>(c);
  }
  indices.assign(count, 0);
  CodeReader reader(data);
  int bits = min_code_size + 1;
  unsigned next = end + 1;
  constexpr unsigned kNone = kMaxCodes;  // no code read since the last clear
  unsigned previous = kNone;
  std::size_t out = 0;
  while (out < count) {
    const std::optional<unsigned> read = reader.Next(bits);
    if (!read || *read == end) break;
    const unsigned code = *read;
    if (code == clear) {
      bits = min_code_size + 1;
      next = end + 1;
      previous = kNone;
      continue;
    }
    if (previous == kNone) {
      // The first code after a clear has no predecessor to extend, so it must be a plain index and
      // adds no entry.
      if (code >= clear) {
        error = "bad LZW code";
        return false;
      }
      indices[out++] = static_cast<unsigned char>(code);
      previous = code;
      continue;
    }
    if (code > next || (code == next && next >= kMaxCodes)) {
      error = "bad LZW code";
      return false;
    }
    // A code not yet in the table is the previous string and its own first index.
    const unsigned char head = code == next ? first[previous] : first[code];
    // Stored before the string is expanded, because code may be this very entry: with clear 4, the
    // codes 1, 6 make entry 6 from prefix 1 and suffix 1, and give the indices 1, 1, 1. A full
    // table takes no more entries but stays in use until a clear.
    if (next < kMaxCodes) {
      prefix[next] = static_cast<std::uint16_t>(previous);
      suffix[next] = head;
      first[next] = first[previous];
      ++next;
      // Codes widen once the next free one needs another bit: when next reaches 8, 3-bit codes
      // become 4-bit ones.
      if (next == (1U << static_cast<unsigned>(bits)) && bits < kMaxCodeBits) ++bits;
    }
    stack.clear();
    // Prefixes yield the string backwards, hence the stack. Each prefix is a smaller code than its
    // entry, so the walk ends at a plain index, which the loop leaves out and the line after it
    // adds.
    for (unsigned c = code; c >= clear; c = prefix[c]) stack.push_back(suffix[c]);
    stack.push_back(suffix[first[code]]);
    for (auto it = stack.rbegin(); it != stack.rend() && out < count; ++it) indices[out++] = *it;
    previous = code;
  }
  return true;
}

// The rows of an interlaced image in the order they are stored: every eighth row
// from 0, every eighth from 4, every fourth from 2, every second from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr std::array<std::array<int, 2>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  // Ten rows come out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9, each of them once.
  for (const auto& [start, step] : kPasses) {
    for (int y = start; y < height; y += step) rows.push_back(y);
  }
  return rows;
}

}  // namespace

bool ReadGif(std::span<const unsigned char> file, Image& out, std::string& error) {
  Cursor cursor(file);
  const std::span<const unsigned char> signature = cursor.Take(6);
  if (signature.size() != 6 || signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F') {
    error = "not a GIF file";
    return false;
  }
  const int screen_width = static_cast<int>(cursor.Word());
  const int screen_height = static_cast<int>(cursor.Word());
  const unsigned screen_flags = cursor.Byte();
  static_cast<void>(cursor.Take(2));  // background index and aspect ratio
  ColourTable global;
  if ((screen_flags & kColourTableFlag) != 0) global = ReadTable(cursor, screen_flags);
  for (;;) {
    const unsigned kind = cursor.Byte();
    // Truncation is tested first, since the 0 read past the end would otherwise be reported as an
    // unknown block.
    if (cursor.truncated() || kind == kTrailer) {
      error = "no image in the file";
      return false;
    }
    if (kind == kExtensionIntroducer) {
      static_cast<void>(cursor.Byte());  // the extension's label
      // Extensions are passed over whole, so a transparent colour named in one is painted like the
      // others.
      cursor.SkipSubBlocks();
      continue;
    }
    if (kind != kImageSeparator) {
      error = "unknown block in the file";
      return false;
    }
    break;
  }
  const int left = static_cast<int>(cursor.Word());
  const int top = static_cast<int>(cursor.Word());
  const int width = static_cast<int>(cursor.Word());
  const int height = static_cast<int>(cursor.Word());
  const unsigned flags = cursor.Byte();
  const ColourTable local = (flags & kColourTableFlag) != 0 ? ReadTable(cursor, flags) : ColourTable{};
  const ColourTable& table = local.empty() ? global : local;
  const int min_code_size = static_cast<int>(cursor.Byte());
  const std::vector<unsigned char> data = cursor.SubBlocks();
  // Covers all reads since the image separator. Blocks that are complete but hold too few codes
  // still pass.
  if (cursor.truncated()) {
    error = "the file ends early";
    return false;
  }
  if (table.empty()) {
    error = "no colour table";
    return false;
  }
  std::vector<unsigned char> indices;
  // Widened before multiplying, as two 16-bit sizes can overflow an int.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (!Decompress(data, min_code_size, count, indices, error)) return false;

  // The first frame is drawn on the logical screen; outside it the picture is black.
  out.width = screen_width;
  out.height = screen_height;
  out.pixels.assign(static_cast<std::size_t>(screen_width) * static_cast<std::size_t>(screen_height), 0);
  const std::vector<int> rows = RowOrder(height, (flags & kInterlaceFlag) != 0);
  for (std::size_t stored = 0; stored < rows.size(); ++stored) {
    const int sy = top + rows[stored];
    for (int x = 0; x < width; ++x) {
      const int sx = left + x;
      // Offsets are never negative, so only the right and bottom edges need clipping.
      if (sx >= screen_width || sy >= screen_height) continue;
      const unsigned char index = indices[stored * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      // An index beyond the table leaves the pixel black: a 2-entry table with code size 2 can
      // still meet index 3.
      if (index < table.size()) out.pixels[PixelIndex(sx, sy, screen_width)] = table[index];
    }
  }
  return true;
}

}  // namespace host
