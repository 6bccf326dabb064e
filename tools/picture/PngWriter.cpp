/*
 * Turns rows of palette indices into a PNG whose height is known only at the end. The PngRows
 * constructor writes the signature, a header with height 0 and the palette; Add packs each row
 * into bits and feeds one deflate stream, whose output leaves as IDAT chunks; End finishes that
 * stream, then writes the real height and a new checksum over the header. EncodePng takes the same
 * path into memory.
 */
#include "picture/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>

namespace mox::picture {
namespace {

constexpr std::array<std::uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The header's chunk follows the signature: its length, its type, then width and height.
constexpr std::size_t HeaderChunkAt = Signature.size();
constexpr std::size_t HeaderDataSize = 13;
// 8 bytes of signature, 8 of length and type and 4 of width put the height at byte 20 of the file.
constexpr std::size_t HeightAt = HeaderChunkAt + 8 + 4;
constexpr std::uint8_t PaletteColourType = 3;
// Each row starts with its filter; palette pictures compress best unfiltered.
constexpr std::uint8_t NoFilter = 0;
constexpr std::size_t CompressedChunkSize = 32 * 1024;

// PNG palettes allow only depths of 1, 2, 4 and 8, so 5 colours, which need 3 bits, get 4.
int BitDepth(std::size_t colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// PNG numbers go most significant byte first: 300 becomes 00 00 01 2C.
void PutWord(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::array<std::uint8_t, HeaderDataSize> HeaderData(int width, int height, int bitDepth) {
    // The last three bytes stay 0: deflate, the standard filter set, no interlacing.
    std::array<std::uint8_t, HeaderDataSize> data{};
    PutWord(&data[0], static_cast<std::uint32_t>(width));
    PutWord(&data[4], static_cast<std::uint32_t>(height));
    data[8] = static_cast<std::uint8_t>(bitDepth);
    data[9] = PaletteColourType;
    return data;
}

// The checksum covers the chunk's type and data but not its length.
std::uint32_t ChunkCrc(const char* type, std::span<const std::uint8_t> data) {
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    // crc32 of no buffer is not the crc so far but the starting value.
    if (data.empty()) return static_cast<std::uint32_t>(crc);
    return static_cast<std::uint32_t>(crc32(crc, data.data(), static_cast<uInt>(data.size())));
}

}  // namespace

bool PngBytes::Append(std::span<const std::uint8_t> bytes) {
    try {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool PngBytes::Overwrite(std::size_t offset, std::span<const std::uint8_t> bytes) {
    if (offset + bytes.size() > bytes_.size()) return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

struct PngRows::Deflater {
    z_stream stream{};
    bool started = false;
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(CompressedChunkSize);

    Deflater() {
        started = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK;
        Empty();
    }
    void Empty() {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
    }
    ~Deflater() {
        if (started) deflateEnd(&stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

PngRows::PngRows(PngSink& sink, int width, std::span<const Rgb> palette)
    : sink_(sink), width_(width), bitDepth_(BitDepth(palette.size())) {
    // A failure here or in the allocations below can leave deflater_ null, so Add and End must
    // test failed_ before they compress.
    if (width <= 0 || palette.empty() || palette.size() > 256) {
        failed_ = true;
        return;
    }
    try {
        // One filter byte, then the bits rounded up to whole bytes: 10 pixels at 2 bits are 20
        // bits, (20 + 7) / 8 = 3 bytes, so 4 in all.
        packed_.resize(1 + (static_cast<std::size_t>(width) * bitDepth_ + 7) / 8);
        deflater_ = std::make_unique<Deflater>();
    } catch (const std::bad_alloc&) {
        failed_ = true;
        return;
    }
    std::vector<std::uint8_t> colours;
    for (const Rgb& c : palette) colours.insert(colours.end(), {c.red, c.green, c.blue});
    failed_ = !deflater_->started || !sink_.Append(Signature) ||
              !Chunk("IHDR", HeaderData(width, 0, bitDepth_)) || !Chunk("PLTE", colours);
}

PngRows::~PngRows() = default;

bool PngRows::Chunk(const char* type, std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 8> head{};
    PutWord(&head[0], static_cast<std::uint32_t>(data.size()));
    std::copy(type, type + 4, head.begin() + 4);
    std::array<std::uint8_t, 4> crc{};
    PutWord(crc.data(), ChunkCrc(type, data));
    return sink_.Append(head) && sink_.Append(data) && sink_.Append(crc);
}

// The compressed data gathers in the buffer and goes out as a chunk when it is full, and at the
// end.
bool PngRows::Compress(std::span<const std::uint8_t> data, bool last) {
    z_stream& stream = deflater_->stream;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    for (;;) {
        const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) return false;
        const bool ended = result == Z_STREAM_END;
        // deflate cannot go on without room for output, so a full buffer leaves as a chunk and is
        // emptied before the next round.
        if (stream.avail_out == 0 || ended) {
            const std::size_t ready = CompressedChunkSize - stream.avail_out;
            if (ready > 0 && !Chunk("IDAT", std::span(deflater_->out).first(ready))) return false;
            deflater_->Empty();
        }
        // A row is done once zlib has taken it in; what zlib still holds comes out in later calls.
        // The last call must instead loop until the stream ends, however many buffers that fills.
        if (ended || (!last && stream.avail_in == 0)) return true;
    }
}

bool PngRows::Add(const std::uint8_t* indices) {
    if (failed_) return false;
    // The pixels are ORed in below, so bits of the row before must go first.
    std::fill(packed_.begin(), packed_.end(), 0);
    packed_[0] = NoFilter;
    const int perByte = 8 / bitDepth_;
    for (int x = 0; x < width_; ++x) {
        // The leftmost pixel takes the highest bits. At 2 bits, x = 5 lands in byte 1 + 5 / 4 = 2,
        // shifted by 8 - 2 * (1 + 1) = 4. An index too big for the depth would spill into the
        // pixel on its left.
        const int shift = 8 - bitDepth_ * (x % perByte + 1);
        packed_[1 + x / perByte] |= static_cast<std::uint8_t>(indices[x] << shift);
    }
    failed_ = !Compress(packed_, false);
    if (!failed_) ++height_;
    return !failed_;
}

bool PngRows::End() {
    if (failed_ || height_ == 0 || !Compress({}, true) || !Chunk("IEND", {})) return false;
    const auto header = HeaderData(width_, height_, bitDepth_);
    std::array<std::uint8_t, 4> crc{};
    // The height is part of what the header's checksum covers, so both are overwritten.
    PutWord(crc.data(), ChunkCrc("IHDR", header));
    failed_ = !sink_.Overwrite(HeightAt, std::span(header).subspan(4, 4)) ||
              !sink_.Overwrite(HeaderChunkAt + 8 + HeaderDataSize, crc) || !sink_.Close();
    return !failed_;
}

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const Rgb> palette,
                                    const RowSource& rowAt) {
    std::vector<std::uint8_t> file;
    if (width <= 0 || height <= 0) return file;
    PngBytes sink(file);
    PngRows rows(sink, width, palette);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        rowAt(y, row.data());
        // After a failed Add, End returns false too, so the half-made file is cleared below.
        if (!rows.Add(row.data())) break;
    }
    if (!rows.End()) file.clear();
    return file;
}

}  // namespace mox::picture
