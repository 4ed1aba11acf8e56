/*
 * Turns picture bytes into JUCE images. decodeEntry reads an archive entry into a mapping,
 * decodePngBytes sets libpng up over those bytes, and decodeWith reads the header, takes an image
 * from blankPicture and has readRows fill it. A libpng error jumps straight back to the setjmp in
 * readHeader or readRows, so whatever needs a destructor is owned by their callers. Large images
 * keep their pixels in a mapping that is unmapped with the last image using it.
 */
#include "cabinet/resources_juce/PictureDecoding.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace PictureDecoding
{
namespace
{
class MappedPixelData : public juce::ImagePixelData
{
public:
    // Rows are padded to a multiple of four bytes: an RGB row of 5 pixels is 15 bytes and takes
    // 16. A width or height of 0 counts as 1, since mmap refuses an empty length.
    MappedPixelData(juce::Image::PixelFormat format, int w, int h)
        : juce::ImagePixelData(format, w, h),
          pixelStride(format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1)),
          lineStride((pixelStride * juce::jmax(1, w) + 3) & ~3),
          bytes(static_cast<size_t>(lineStride) * static_cast<size_t>(juce::jmax(1, h)))
    {
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Throwing here leaves nothing to undo: the destructor does not run for an object whose
        // constructor threw.
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        // Fresh mappings read as zeros: a cleared picture.
        pixels = static_cast<juce::uint8*>(mapped);
    }

    ~MappedPixelData() override { munmap(pixels, bytes); }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // Tells listeners that the pixels are about to change, so that nothing derived from the
        // old ones is kept. The image given to the renderer holds a reference, which keeps this
        // object alive while it is drawn into.
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
    }

    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // In an ARGB picture 100 pixels wide a row is 400 bytes, so x 2, y 3 starts at 8 + 1200 =
        // 1208. The size given below runs from there to the end of the mapping, not just over the
        // area asked for.
        const auto offset = static_cast<size_t>(x) * static_cast<size_t>(pixelStride)
                          + static_cast<size_t>(y) * static_cast<size_t>(lineStride);
        bitmap.data = pixels + offset;
        bitmap.size = bytes - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override
    {
        auto* copy = new MappedPixelData(pixelFormat, width, height);
        // One copy of the whole block is enough: the same format, width and height give the same
        // strides and size.
        std::memcpy(copy->pixels, pixels, bytes);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    // Declared in the order they are computed: lineStride needs pixelStride and bytes needs
    // lineStride, and members are initialised in declaration order.
    const int pixelStride, lineStride;
    const size_t bytes;
    juce::uint8* pixels = nullptr;
};

// The read position in bytes owned by the caller, and the place an error jumps to. The at field
// never passes size, which readBytes relies on.
struct Reading
{
    const unsigned char* data;
    size_t size;
    size_t at;
    std::jmp_buf failed;
};

void readBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    // Compared with what is left rather than by adding count to at, which could overflow.
    // png_error does not return, so the copy below is never reached with too few bytes.
    if (count > reading->size - reading->at)
        png_error(png, "cut short");
    std::memcpy(out, reading->data + reading->at, count);
    reading->at += count;
}

[[noreturn]] void fail(png_structp png, png_const_charp)
{
    // libpng requires its error handler not to return. The function that set this jump point must
    // still be running, which is why readHeader and readRows each set their own.
    std::longjmp(static_cast<Reading*>(png_get_error_ptr(png))->failed, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

struct Header
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    bool alpha = false;
};

// The same transforms as JUCE's decoder: 8-bit RGBA rows whatever the file holds.
bool readHeader(png_structp png, png_infop info, Reading& reading, Header& header)
{
    if (setjmp(reading.failed) != 0)
        return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &header.width, &header.height, &header.bitDepth, &header.colourType, &header.interlace,
                 nullptr, nullptr);
    if (header.bitDepth == 16)
        png_set_strip_16(png);
    // Turns palette indices into colours and widens small grey samples to the full range: a 1-bit
    // 1 becomes 255.
    if (header.colourType == PNG_COLOR_TYPE_PALETTE || header.bitDepth < 8)
        png_set_expand(png);
    if (header.colourType == PNG_COLOR_TYPE_GRAY || header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // numTrans stays 0 when the file has no tRNS chunk; otherwise it makes the picture count as
    // having alpha even if its colour type has none.
    png_bytep transAlpha = nullptr;
    png_color_16p transColour = nullptr;
    int numTrans = 0;
    png_get_tRNS(png, info, &transAlpha, &numTrans, &transColour);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    // Gives rows without alpha an opaque fourth byte. All transforms must be requested before
    // png_read_update_info, which works out the row size from them.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    header.alpha = (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 || numTrans != 0;
    // decodeWith allocates exactly this many bytes for a row, so any other row size must be
    // refused before rows are read.
    return png_get_rowbytes(png, info) == static_cast<size_t>(header.width) * 4;
}

bool readRows(png_structp png, Reading& reading, const Header& header, unsigned char* row,
              const juce::Image::BitmapData& pixels)
{
    // An error in any row lands here. The row buffer and the bitmap belong to decodeWith, so the
    // jump skips no destructor, and the half-filled image is dropped there.
    if (setjmp(reading.failed) != 0)
        return false;
    for (png_uint_32 y = 0; y < header.height; ++y)
    {
        png_read_row(png, row, nullptr);
        const unsigned char* from = row;
        juce::uint8* to = pixels.getLinePointer(static_cast<int>(y));
        for (png_uint_32 x = 0; x < header.width; ++x, from += 4, to += pixels.pixelStride)
        {
            // The image format was chosen from the same flag, so the pixel type matches the
            // stride. PNG stores colours unmultiplied while JUCE's ARGB holds them multiplied by
            // alpha: red 255 at alpha 128 becomes about half.
            if (header.alpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*>(to);
                pixel->setARGB(from[3], from[0], from[1], from[2]);
                pixel->premultiply();
            }
            else
                reinterpret_cast<juce::PixelRGB*>(to)->setARGB(0, from[0], from[1], from[2]);
        }
    }
    // Reads on to the end chunk, so a file cut off after its last row still counts as unreadable.
    png_read_end(png, nullptr);
    return true;
}

juce::Image decodeWith(png_structp png, png_infop info, Reading& reading)
{
    Header header;
    // The limits are 32767 pixels across and 1048575 down, so the casts to int below fit and a row
    // takes at most 131068 bytes.
    if (! readHeader(png, info, reading, header) || header.width == 0 || header.height == 0
        || header.width > 0x7fffu || header.height > 0xfffffu)
        return {};
    // Interlaced files are rare enough to go through JUCE's decoder.
    if (header.interlace != PNG_INTERLACE_NONE)
        return juce::ImageFileFormat::loadFrom(reading.data, reading.size);
    juce::Image image = blankPicture(header.alpha ? juce::Image::ARGB : juce::Image::RGB,
                                     static_cast<int>(header.width), static_cast<int>(header.height));
    std::vector<unsigned char> row(static_cast<size_t>(header.width) * 4);
    bool read = false;
    {
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        read = readRows(png, reading, header, row.data(), pixels);
    }
    if (! read)
        return {};
    image.getProperties()->set("originalImageHadAlpha", header.alpha);
    return image;
}
} // namespace

// A capacity of 0 or a failed mapping leaves a null pointer with size 0, so the two always agree.
// The parameter hides the member of the same name, hence this-> below.
MappedBytes::MappedBytes(size_t capacity) : capacity(capacity)
{
    void* mapped = capacity > 0 ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                                : MAP_FAILED;
    bytes = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
    if (bytes == nullptr)
        this->capacity = 0;
}

MappedBytes::~MappedBytes()
{
    if (bytes != nullptr)
        munmap(bytes, capacity);
}

void MappedBytes::keepFirst(size_t count)
{
    // Unmapping works on whole pages, so count is rounded up: with 4096-byte pages, 5000 keeps
    // 8192. At least one page stays, even for 0. The capacity must shrink too, or the destructor
    // would unmap addresses that may since belong to something else.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t kept = std::max(page, (count + page - 1) / page * page);
    if (bytes != nullptr && kept < capacity)
    {
        munmap(bytes + kept, capacity - kept);
        capacity = kept;
    }
}

juce::Image blankPicture(juce::Image::PixelFormat format, int width, int height)
{
    // Counts four bytes per pixel whatever the format: 256 x 128 is exactly 128 KiB and is mapped,
    // 256 x 127 is not.
    if (static_cast<long long>(width) * height * 4 >= mappedPictureBytes)
        return juce::Image(*new MappedPixelData(format, width, height));
    return juce::Image(format, width, height, true, juce::SoftwareImageType());
}

namespace
{
// checked: the bytes passed a checksum of their own (a zip entry's CRC-32,
// which the archive verifies when the entry is read to its end), so the
// file's chunk and stream checksums are not computed again.
juce::Image decodePngBytes(const void* data, size_t size, bool checked)
{
    if (data == nullptr || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct(png);
    juce::Image image;
    if (info != nullptr)
    {
        Reading reading {static_cast<const unsigned char*>(data), size, 0, {}};
        png_set_read_fn(png, &reading, readBytes);
        png_set_error_fn(png, &reading, fail, ignoreWarning);
        if (checked)
        {
            png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
            png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        }
        image = decodeWith(png, info, reading);
    }
    // Reached after a failed decode as well, since errors jump no further out than readHeader or
    // readRows.
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return image;
}
} // namespace

juce::Image decodePng(const void* data, size_t size)
{
    return decodePngBytes(data, size, false);
}

juce::Image decodeEntry(PraxelResourceLoader::Archive& archive, const Corvane::String& entry)
{
    // Address space for the largest entry: only the pages written are memory.
    MappedBytes bytes(PraxelResourceLoader::Archive::maximumEntryBytes);
    if (bytes.data() == nullptr)
        return {};
    const Corvane::int64 read = archive.readEntryStart(entry, bytes.data(), bytes.size());
    // An entry that fills the whole space may go on past it: none is that large.
    if (read <= 0 || static_cast<size_t>(read) >= bytes.size())
        return {};
    juce::Image image = decodePngBytes(bytes.data(), static_cast<size_t>(read), true);
    // Only bytes without the PNG signature go to JUCE; a damaged PNG is not tried a second time.
    if (! image.isValid() && png_sig_cmp(bytes.data(), 0, 8) != 0)
        image = juce::ImageFileFormat::loadFrom(bytes.data(), static_cast<size_t>(read));
    return image;
}
} // namespace PictureDecoding
