#include "cabinet/resources_juce/PictureCache.h"

#include <cstring>
#include <vector>

namespace
{
// Enough of a PNG file to reach its first image data past the usual
// ancillary chunks; a file whose header runs longer is decoded to learn it.
constexpr Corvane::uint64 headerBytes = 64u << 10;

struct Header
{
    bool known = false;
    juce::Image::PixelFormat format = juce::Image::ARGB;
    int width = 0, height = 0;
};

Corvane::uint32 bigEndian(const unsigned char* p)
{
    return (Corvane::uint32(p[0]) << 24) | (Corvane::uint32(p[1]) << 16) | (Corvane::uint32(p[2]) << 8) | p[3];
}

// What JUCE's PNG decoder makes of the file: ARGB when the colour type has
// an alpha channel or a transparency chunk comes before the image data,
// RGB otherwise.
Header readPngHeader(const unsigned char* data, Corvane::int64 size)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Header header;
    if (size < 33 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0
        || bigEndian(data + 8) != 13)
        return header;
    const Corvane::uint32 width = bigEndian(data + 16), height = bigEndian(data + 20);
    const unsigned colourType = data[25];
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return header;
    bool transparency = false;
    for (Corvane::int64 at = 33; at + 8 <= size;)
    {
        const Corvane::uint32 length = bigEndian(data + at);
        const unsigned char* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
        {
            header.known = true;
            break;
        }
        if (std::memcmp(type, "tRNS", 4) == 0 && length > 0)
            transparency = true;
        at += 12 + static_cast<Corvane::int64>(length);
    }
    header.format = (colourType & 4) != 0 || transparency ? juce::Image::ARGB : juce::Image::RGB;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return header;
}

juce::Image decode(const PraxelResourceLoader::Bytes& bytes)
{
    if (bytes == nullptr || bytes->getData() == nullptr || bytes->getSize() <= 0 || bytes->getSize() > 0x7fffffff)
        return {};
    return juce::ImageFileFormat::loadFrom(bytes->getData(), static_cast<size_t>(bytes->getSize()));
}

// Keeps the decoded pixels a bitmap points into alive as long as it does.
class HeldPixels : public juce::Image::BitmapData::BitmapDataReleaser
{
public:
    HeldPixels(juce::Image image, std::unique_ptr<juce::Image::BitmapData::BitmapDataReleaser> inner)
        : held(std::move(image)), chained(std::move(inner))
    {
    }

private:
    juce::Image held;
    std::unique_ptr<juce::Image::BitmapData::BitmapDataReleaser> chained;
};

// A picture whose pixels live in the cache. Reads go to the shared pixels;
// the first write (drawing into it, setting a pixel) gives this image its
// own copy, so a change never shows in another copy of the picture.
class CachedPixelData : public juce::ImagePixelData
{
public:
    explicit CachedPixelData(std::shared_ptr<PictureCache::Source> from)
        : juce::ImagePixelData(from->format, from->width, from->height), source(std::move(from))
    {
        userData.set("originalImageHadAlpha", pixelFormat == juce::Image::ARGB);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return own().getPixelData()->createLowLevelContext();
    }

    Ptr clone() override
    {
        if (owned.isValid())
            return owned.getPixelData()->clone();
        return *new CachedPixelData(source);
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        juce::Image pixels = mode == juce::Image::BitmapData::readOnly && ! owned.isValid() ? shared() : own();
        pixels.getPixelData()->initialiseBitmapData(bitmap, x, y, mode);
        bitmap.dataReleaser = std::make_unique<HeldPixels>(pixels, std::move(bitmap.dataReleaser));
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

private:
    // The cache's pixels, or transparent ones of the promised size when the
    // entry no longer decodes to it.
    juce::Image shared()
    {
        juce::Image pixels = PictureCache::getInstance().pixelsOf(*source);
        if (pixels.getWidth() == width && pixels.getHeight() == height && pixels.getFormat() == pixelFormat)
            return pixels;
        if (pixels.getWidth() == width && pixels.getHeight() == height && pixels.isValid())
            return pixels.convertedToFormat(pixelFormat);
        return juce::Image(pixelFormat, width, height, true, juce::SoftwareImageType());
    }

    juce::Image& own()
    {
        if (! owned.isValid())
            owned = shared().createCopy();
        return owned;
    }

    std::shared_ptr<PictureCache::Source> source;
    juce::Image owned;
};
} // namespace

PictureCache& PictureCache::getInstance()
{
    static PictureCache instance;
    return instance;
}

PictureCache::Session::Session()
{
    getInstance().openSession();
}

PictureCache::Session::~Session()
{
    getInstance().closeSession();
}

void PictureCache::openSession()
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    ++sessions;
}

void PictureCache::closeSession()
{
    // The pixels go outside the lock: freeing them can take a while.
    std::vector<juce::Image> released;
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        jassert(sessions > 0);
        if (sessions > 0 && --sessions == 0)
        {
            for (auto& [key, source] : sources)
                if (source != nullptr && source->decoded.isValid())
                    released.push_back(std::move(source->decoded));
            for (auto& [key, source] : sources)
                if (source != nullptr)
                {
                    source->decoded = {};
                    source->failed = false;
                }
            decodedNow = 0;
        }
    }
}

juce::Image PictureCache::getPicture(const std::shared_ptr<PraxelResourceLoader::Archive>& archive,
                                     const Corvane::String& entry)
{
    if (archive == nullptr)
        return {};
    const char* utf8 = entry.toUTF8();
    Key key(archive.get(), utf8 != nullptr ? utf8 : "");
    const std::lock_guard<std::recursive_mutex> hold(lock);
    auto found = sources.find(key);
    if (found == sources.end())
    {
        std::shared_ptr<Source> made;
        std::vector<unsigned char> start(static_cast<size_t>(headerBytes));
        const Corvane::int64 read = archive->readEntryStart(entry, start.data(), headerBytes);
        if (read > 0)
        {
            made = std::make_shared<Source>();
            made->archive = archive;
            made->entry = entry;
            const Header header = readPngHeader(start.data(), read);
            if (header.known)
            {
                made->format = header.format;
                made->width = header.width;
                made->height = header.height;
            }
            else
            {
                // Not a PNG the header walk understands: decoding once tells.
                const juce::Image whole = decode(archive->getEntryData(entry));
                if (whole.isValid())
                {
                    made->format = whole.getFormat();
                    made->width = whole.getWidth();
                    made->height = whole.getHeight();
                }
                else
                    made = nullptr;
            }
        }
        // What is missing or no picture is remembered as such: asked again, it costs a lookup.
        found = sources.emplace(std::move(key), std::move(made)).first;
    }
    if (found->second == nullptr)
        return {};
    return juce::Image(*new CachedPixelData(found->second));
}

juce::Image PictureCache::pixelsOf(Source& source)
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    if (! source.decoded.isValid() && ! source.failed)
    {
        source.decoded = decode(source.archive->getEntryData(source.entry));
        ++decodes;
        source.failed = ! source.decoded.isValid();
        if (! source.failed)
            ++decodedNow;
    }
    return source.decoded;
}

int PictureCache::getNumDecoded() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return decodedNow;
}

int PictureCache::getNumSessions() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return sessions;
}

long long PictureCache::getNumDecodes() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return decodes;
}
