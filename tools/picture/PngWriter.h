#pragma once
// PNG files of palette pictures, written a row at a time, so that a picture of any height needs
// no more memory than a row. zlib compresses the rows: libpng must know the height before the
// first row and ends its data after the last, which a receipt still being drawn cannot say.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mox::picture {

struct Rgb {
    std::uint8_t red, green, blue;
};

// Where a PNG file's bytes go as they are made. The header is written again, with the height,
// when the file ends, so the place must let its start be overwritten.
class PngSink {
  public:
    virtual ~PngSink() = default;
    // False when the bytes could not be written; Why() says why.
    virtual bool Append(std::span<const std::uint8_t> bytes) = 0;
    virtual bool Overwrite(std::size_t offset, std::span<const std::uint8_t> bytes) = 0;
    // The file is whole: a sink dropped before this may throw away what it holds.
    virtual bool Close() { return true; }
    virtual std::string Why() const = 0;
};

// A PNG file kept in memory.
class PngBytes final : public PngSink {
  public:
    explicit PngBytes(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool Append(std::span<const std::uint8_t> bytes) override;
    bool Overwrite(std::size_t offset, std::span<const std::uint8_t> bytes) override;
    std::string Why() const override { return "out of memory"; }

  private:
    std::vector<std::uint8_t>& bytes_;
};

// One palette PNG (at most 256 colours) `width` wide, its rows added from the top; the height is
// the number of rows added when it ends.
class PngRows {
  public:
    PngRows(PngSink& sink, int width, std::span<const Rgb> palette);
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // `indices` holds `width` palette indices. False once anything failed.
    bool Add(const std::uint8_t* indices);
    // Ends the file and writes its height; false when the file is not whole.
    bool End();
    int Height() const { return height_; }

  private:
    struct Deflater;
    bool Compress(std::span<const std::uint8_t> data, bool last);
    bool Chunk(const char* type, std::span<const std::uint8_t> data);

    PngSink& sink_;
    int width_;
    int bitDepth_;
    int height_ = 0;
    bool failed_ = false;
    std::vector<std::uint8_t> packed_;
    std::unique_ptr<Deflater> deflater_;
};

// Fills `indices` (`width` palette indices) with row `y`; it must not throw.
using RowSource = std::function<void(int y, std::uint8_t* indices)>;

// The PNG file of a `width` x `height` picture in the colours of `palette` (at most 256),
// asked for row by row from the top. Empty when it could not be made.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const Rgb> palette,
                                    const RowSource& rowAt);

}  // namespace mox::picture
