/*
 * Hands out images from resource archives that know their size and format from the start but are
 * decoded on the first read of their pixels. Copies of a picture share one decode, and a write
 * gives the image its own pixels. Resampled copies are looked for in the scaled map, then among
 * the zlib-packed copies, and are made from the whole decode last; collect moves unused ones from
 * the first to the second, and worker threads fill the second ahead of need. Open sessions keep
 * packed copies alive. Where locks nest, jobsLock or a source's decoding mutex is taken before
 * lock, never after it.
 */
#include "cabinet/resources_juce/PictureCache.h"
#include "cabinet/resources_juce/PictureDecoding.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <set>
#include <system_error>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
// Enough of a PNG file to reach its first image data past the usual
// ancillary chunks; a file whose header runs longer is decoded to learn it.
constexpr Corvane::uint64 headerBytes = 64u << 10;

struct Header
{
    // Set only when the chunk walk reaches IDAT or IEND. While it is false the other fields mean
    // nothing and the caller has to decode the picture to learn them.
    bool known = false;
    juce::Image::PixelFormat format = juce::Image::ARGB;
    int width = 0, height = 0;
};

// PNG stores its numbers with the high byte first. Each byte is widened before the shift, so a top
// byte of 0x80 or more does not shift into the sign bit of an int.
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
    // 33 bytes are the signature (8) plus the whole IHDR chunk: length (4), type (4), data (13)
    // and CRC (4). With that many present, the fixed offsets read below are all in range.
    if (size < 33 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0
        || bigEndian(data + 8) != 13)
        return header;
    const Corvane::uint32 width = bigEndian(data + 16), height = bigEndian(data + 20);
    const unsigned colourType = data[25];
    // A PNG dimension is at least 1 and at most 2^31 - 1, which is also what makes the casts to
    // int below lossless.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return header;
    bool transparency = false;
    // Starts at the first chunk after IHDR and needs 8 readable bytes for a chunk's length and
    // type. Running out of data before IDAT or IEND leaves known false, since a tRNS chunk could
    // still follow.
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
        // A chunk takes 12 bytes besides its data: length, type and CRC. A tRNS of 6 bytes at 33
        // puts the next chunk at 51. The sum is in 64 bits, so a huge length just steps past the
        // end and stops the walk.
        at += 12 + static_cast<Corvane::int64>(length);
    }
    // Bit 4 of the colour type marks an alpha channel, so types 4 and 6 give ARGB; the others do
    // so only with a transparency chunk.
    header.format = (colourType & 4) != 0 || transparency ? juce::Image::ARGB : juce::Image::RGB;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return header;
}


// The frames of whole, each resampled as juce::Image::rescaled would, into
// one picture of the frames at the new size.
juce::Image scaleFrames(const juce::Image& whole, int numFrames, int frameWidth, int frameHeight,
                        juce::Graphics::ResamplingQuality quality)
{
    // Frames are stacked from top to bottom, and rows left over by the division are not used.
    // numFrames must be at least 1; the callers clamp it.
    const int sourceHeight = whole.getHeight() / numFrames;
    if (! whole.isValid() || sourceHeight <= 0)
        return {};
    juce::Image made = PictureDecoding::blankPicture(whole.getFormat(), frameWidth, frameHeight * numFrames);
    juce::Graphics g(made);
    g.setImageResamplingQuality(quality);
    // For example, a 40 x 300 picture of 3 frames going to frames of 20 x 50 has sourceHeight 100,
    // a scale of 0.5 both ways and a result of 20 x 150. Its frame 2 is read from row 200 and
    // drawn at row 100.
    const auto scale = juce::AffineTransform::scale(static_cast<float>(frameWidth) / static_cast<float>(whole.getWidth()),
                                                    static_cast<float>(frameHeight) / static_cast<float>(sourceHeight));
    for (int frame = 0; frame < numFrames; ++frame)
    {
        // Restores the clip after each frame. Without it the clip regions would intersect, and
        // nothing after the first frame would be drawn.
        const juce::Graphics::ScopedSaveState kept(g);
        g.reduceClipRegion(0, frame * frameHeight, frameWidth, frameHeight);
        // Cutting the frame out of the source keeps the resampling filter from reading rows of the
        // neighbouring frames, while the clip above keeps its output out of them.
        g.drawImageTransformed(whole.getClippedImage({0, frame * sourceHeight, whole.getWidth(), sourceHeight}),
                               scale.translated(0.0f, static_cast<float>(frame * frameHeight)));
    }
    return made;
}

long long pixelBytes(const juce::Image& image)
{
    // Counts pixels without line padding: 100 x 50 in ARGB is 20000 bytes. Widening the first
    // factor keeps the product from overflowing an int.
    return static_cast<long long>(image.getWidth()) * image.getHeight() * (image.getFormat() == juce::Image::RGB ? 3 : 4);
}

// task(0) .. task(count - 1), on the calling thread and up to seven others.
void runTogether(size_t count, const std::function<void(size_t)>& task)
{
    // Each thread draws its next task number from this counter, so a task runs exactly once and a
    // slow one does not hold up the rest.
    std::atomic<size_t> next {0};
    const auto work = [&] {
        for (size_t t = next++; t < count; t = next++)
            task(t);
    };
    // Half the hardware threads, but at least two, which also covers a reported count of 0. With
    // 16 hardware threads and 5 tasks this gives 8, and then 4 helpers, as the calling thread
    // takes a share too.
    const size_t cores = std::max(2u, std::thread::hardware_concurrency() / 2);
    const size_t helpers = std::min<size_t>({count > 0 ? count - 1 : 0, cores - 1, 7});
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t h = 0; h < helpers; ++h)
        threads.emplace_back(work);
    work();
    // The helpers use next, count and task by reference, so they have to end before this function
    // returns.
    for (auto& thread : threads)
        thread.join();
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
    // Declared after held and so destroyed before it: the inner releaser runs while the pixels
    // still exist.
    std::unique_ptr<juce::Image::BitmapData::BitmapDataReleaser> chained;
};

// The type of a picture of the cache, which also a part of it (a clipped
// image) answers with: so the picture drawn can be told without reading it.
class CachedImageType : public juce::SoftwareImageType
{
public:
    explicit CachedImageType(std::shared_ptr<PictureCache::Source> from) : source(std::move(from)) {}
    const std::shared_ptr<PictureCache::Source> source;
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

    // A context is asked for in order to draw, so this counts as a write: the image moves to its
    // own pixels and the context works on those.
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return own().getPixelData()->createLowLevelContext();
    }

    // An image not yet written to is cloned without copying pixels. The clone shares the source
    // and detaches by itself on its own first write.
    Ptr clone() override
    {
        if (owned.isValid())
            return owned.getPixelData()->clone();
        return *new CachedPixelData(source);
    }

    // This is how sourceOfPart recognises the picture through a clipped image. Once the image owns
    // its pixels it answers with the plain software type, as they no longer match the cache's.
    std::unique_ptr<juce::ImageType> createType() const override
    {
        if (owned.isValid())
            return std::make_unique<juce::SoftwareImageType>();
        return std::make_unique<CachedImageType>(source);
    }

    // The cache's picture this is, unless it was drawn into.
    static std::shared_ptr<PictureCache::Source> sourceOf(const juce::Image& image)
    {
        // Looks at the pixel data itself, so a clipped part gives null here; sourceOfPart is the
        // one that sees through clipping.
        auto* data = dynamic_cast<CachedPixelData*>(image.getPixelData());
        return data != nullptr && ! data->owned.isValid() ? data->source : nullptr;
    }

    // The cache's picture this is or is a part of, unless it was drawn into.
    static std::shared_ptr<PictureCache::Source> sourceOfPart(const juce::Image& image)
    {
        if (image.getPixelData() == nullptr)
            return nullptr;
        const auto type = image.getPixelData()->createType();
        const auto* cached = dynamic_cast<const CachedImageType*>(type.get());
        return cached != nullptr ? cached->source : nullptr;
    }

    // The decoded pixels as the header promised them: transparent ones of
    // that size when the entry no longer decodes to it.
    static juce::Image conforming(const PictureCache::Source& source, const juce::Image& pixels)
    {
        // Callers were promised the size and format of the header and may have laid out their work
        // by them, so a decode of the right size but another format is converted, and any other
        // mismatch, a failed decode included, gives the blank picture.
        if (pixels.getWidth() == source.width && pixels.getHeight() == source.height && pixels.getFormat() == source.format)
            return pixels;
        if (pixels.getWidth() == source.width && pixels.getHeight() == source.height && pixels.isValid())
            return pixels.convertedToFormat(source.format);
        return juce::Image(source.format, source.width, source.height, true, juce::SoftwareImageType());
    }

    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // Only a read of an untouched image uses the shared pixels. A read-write or write-only
        // request goes to own(), even if nothing is then changed.
        juce::Image pixels = mode == juce::Image::BitmapData::readOnly && ! owned.isValid() ? shared() : own();
        pixels.getPixelData()->initialiseBitmapData(bitmap, x, y, mode);
        // The bitmap holds a bare pointer to the pixels. Keeping a reference with it lets the
        // cache drop its decode while the bitmap is still in use.
        bitmap.dataReleaser = std::make_unique<HeldPixels>(pixels, std::move(bitmap.dataReleaser));
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

private:
    // The cache's pixels, or transparent ones of the promised size when the
    // entry no longer decodes to it.
    juce::Image shared() { return conforming(*source, PictureCache::getInstance().pixelsOf(*source)); }

    // Copies the shared pixels on the first call and returns the same copy afterwards, so earlier
    // changes are kept.
    juce::Image& own()
    {
        if (! owned.isValid())
            owned = shared().createCopy();
        return owned;
    }

    std::shared_ptr<PictureCache::Source> source;
    // Null until the first write. Once valid it replaces the source for reads, clones and type,
    // and sourceOf no longer reports the image as one of the cache.
    juce::Image owned;
};
} // namespace

PictureCache& PictureCache::getInstance()
{
    static PictureCache instance;
    return instance;
}

// Destroying a std::thread that is still joinable ends the process, so the workers are joined
// before the members go.
PictureCache::~PictureCache()
{
    // A process ending with an editor open; no worker may outlive the module.
    stopWorkers();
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
    bool last = false;
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        jassert(sessions > 0);
        // Decided under the lock, so that only one of several closing sessions finds itself the
        // last.
        last = sessions > 0 && --sessions == 0;
    }
    // Outside the lock, which the workers take; after them nothing adds a copy.
    if (last)
        stopWorkers();
    // The pixels go outside the lock: freeing them can take a while.
    std::vector<juce::Image> released;
    bool dropped = false;
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        // A new session may have opened while the workers were being stopped; its pictures are
        // then left alone.
        if (last && sessions == 0)
        {
            // Moves the whole decodes out so that their memory is freed after the lock is
            // released. The Source entries stay, so pictures already handed out still work and
            // decode again when read.
            for (auto& [key, source] : sources)
                if (source != nullptr && source->decoded.isValid())
                    released.push_back(std::move(source->decoded));
            for (auto& [key, source] : sources)
                if (source != nullptr)
                {
                    source->decoded = {};
                    // Lets an entry that failed to decode be tried again in a later session.
                    source->failed = false;
                }
            decodedNow = 0;
            dropped = ! packed.empty();
            packed.clear();
            packOrder.clear();
            packedBytes = 0;
        }
    }
    if (! released.empty() || dropped)
    {
        // The pixels have to be freed before malloc_trim, which can only return memory that is
        // already free to the system.
        released.clear();
        malloc_trim(0);
    }
}

juce::Image PictureCache::getPicture(const std::shared_ptr<PraxelResourceLoader::Archive>& archive,
                                     const Corvane::String& entry)
{
    if (archive == nullptr)
        return {};
    const char* utf8 = entry.toUTF8();
    // A picture is identified by the archive's address and the entry's name, so the same name in
    // two archives gives two sources.
    Key key(archive.get(), utf8 != nullptr ? utf8 : "");
    // Held for the whole lookup, including the header read and a possible decode, so two threads
    // asking for the same new entry make one Source.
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
                const juce::Image whole = PictureDecoding::decodeEntry(*archive, entry);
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
    // Every call gives a new image object over the shared Source, so drawing into one does not
    // touch another. The image takes over the reference-counted data made here.
    return juce::Image(*new CachedPixelData(found->second));
}

// Returns the source's decode, making it if it is not there. A second thread wanting the same
// picture waits on the decoding mutex and then finds the result of the first. The image returned
// is null when the entry does not decode; conforming turns that into blank pixels.
juce::Image PictureCache::pixelsOf(Source& source, bool whole)
{
    // Other pictures decode meanwhile on other threads.
    const std::lock_guard<std::mutex> decodingThis(source.decoding);
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        // Sticky: once a caller has wanted the picture whole, dropWholeDecode leaves the decode in
        // place, even if later callers only scale.
        source.usedWhole = source.usedWhole || whole;
        if (source.decoded.isValid() || source.failed)
            return source.decoded;
    }
    // Runs without lock, so lookups and other pictures go on during a slow decode.
    juce::Image made = PictureDecoding::decodeEntry(*source.archive, source.entry);
    const std::lock_guard<std::recursive_mutex> hold(lock);
    ++decodes;
    // A failure is remembered, so an entry that cannot be decoded is not tried again at each
    // repaint.
    source.failed = ! made.isValid();
    if (! source.failed)
    {
        source.decoded = std::move(made);
        ++decodedNow;
    }
    return source.decoded;
}

juce::Image PictureCache::getScaled(const juce::Image& picture, int numFrames, int frameWidth, int frameHeight,
                                    juce::Graphics::ResamplingQuality quality)
{
    juce::Image made = scaledKeepingWhole(picture, numFrames, frameWidth, frameHeight, quality);
    // The decode was needed only to make the copy. It is dropped here unless the picture has been
    // read whole; an image that was drawn into has no source to drop.
    if (const auto source = CachedPixelData::sourceOf(picture))
        dropWholeDecode(*source);
    return made;
}

juce::Image PictureCache::scaledKeepingWhole(const juce::Image& picture, int numFrames, int frameWidth,
                                             int frameHeight, juce::Graphics::ResamplingQuality quality)
{
    // Zero or negative frame counts are treated as one frame. With more frames than rows, a frame
    // would have no height, so the answer is a null image.
    numFrames = juce::jmax(1, numFrames);
    if (! picture.isValid() || frameWidth <= 0 || frameHeight <= 0 || picture.getHeight() < numFrames)
        return {};
    const auto source = CachedPixelData::sourceOf(picture);
    if (source != nullptr)
        return scaleSource(source, numFrames, frameWidth, frameHeight, quality);
    // A picture that is not the cache's and already has the wanted size is returned as it is,
    // sharing its pixels with the caller's.
    if (frameWidth == picture.getWidth() && frameHeight * numFrames == picture.getHeight())
        return picture;
    return scaleFrames(picture, numFrames, frameWidth, frameHeight, quality);
}

juce::Image PictureCache::scaleSource(const std::shared_ptr<Source>& source, int numFrames, int frameWidth,
                                      int frameHeight, juce::Graphics::ResamplingQuality quality)
{
    // Everything the pixels of a copy depend on is in the key, the resampling quality included, so
    // the same size at another quality is a separate copy.
    const ScaledKey key(source.get(), numFrames, frameWidth, frameHeight, static_cast<int>(quality));
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        const auto found = scaled.find(key);
        if (found != scaled.end())
            return found->second.second;
    }
    // Unpacking spares both the decode and the resampling. The packed copy stays where it is, so
    // it need not be packed again when this one is collected.
    juce::Image made = unpack(key);
    if (! made.isValid())
    {
        // At its own size the decode itself is the copy, held like any other.
        const juce::Image whole = CachedPixelData::conforming(*source, pixelsOf(*source, false));
        made = frameWidth == whole.getWidth() && frameHeight * numFrames == whole.getHeight()
                 ? whole
                 : scaleFrames(whole, numFrames, frameWidth, frameHeight, quality);
    }
    const std::lock_guard<std::recursive_mutex> hold(lock);
    // The work above ran without the lock, so another thread may have added the same copy
    // meanwhile. Its image then wins and this one is discarded, which keeps one set of pixels per
    // key. Unpacked copies count in scalings as well.
    const auto [at, added] = scaled.try_emplace(key, source, made);
    if (added)
        ++scalings;
    return at->second.second;
}

void PictureCache::dropWholeDecode(Source& source)
{
    // Declared before the lock guard and so destroyed after it: the pixels are freed with the lock
    // released.
    juce::Image released;
    const std::lock_guard<std::recursive_mutex> hold(lock);
    // Only the cache's own reference goes. A copy held at the picture's own size shares these
    // pixels and keeps them alive.
    if (source.usedWhole || ! source.decoded.isValid())
        return;
    released = std::move(source.decoded);
    source.decoded = {};
    --decodedNow;
    // Tells the next collect to trim the heap even if it finds no copy to release.
    untrimmed = true;
}

std::vector<juce::Image> PictureCache::getScaled(const std::vector<ScaleRequest>& requests)
{
    std::vector<juce::Image> answers(requests.size());
    // One task per source, so each is decoded once for all its sizes.
    std::vector<std::vector<size_t>> tasks;
    std::vector<std::shared_ptr<Source>> sourceOfTask;
    std::map<const Source*, size_t> taskOfSource;
    for (size_t r = 0; r < requests.size(); ++r)
    {
        // A request for the whole picture may name a clipped part, as decoding the whole serves
        // it. A scaled request needs the picture itself, since its frames are counted over the
        // full height.
        auto source = requests[r].whole ? CachedPixelData::sourceOfPart(requests[r].picture)
                                        : CachedPixelData::sourceOf(requests[r].picture);
        // Pictures without a source share no decode, so each gets a task of its own.
        if (source == nullptr)
        {
            tasks.push_back({r});
            sourceOfTask.emplace_back();
            continue;
        }
        // Requests for A, B and A again give the tasks {0, 2} and {1}: A is decoded once, and its
        // two sizes are made one after the other.
        const auto [at, added] = taskOfSource.try_emplace(source.get(), tasks.size());
        if (added)
        {
            tasks.emplace_back();
            sourceOfTask.push_back(std::move(source));
        }
        tasks[at->second].push_back(r);
    }
    // Each task writes only the answers of its own requests, and the vector is not resized, so the
    // answers need no lock.
    runTogether(tasks.size(), [&](size_t t) {
        Source* const source = sourceOfTask[t].get();
        for (const size_t r : tasks[t])
        {
            const ScaleRequest& request = requests[r];
            if (request.whole)
            {
                if (source != nullptr)
                    pixelsOf(*source, true);
                answers[r] = request.picture;
                continue;
            }
            answers[r] = scaledKeepingWhole(request.picture, request.numFrames, request.frameWidth,
                                            request.frameHeight, request.quality);
        }
        // Only after the last size of this source; dropping it earlier would mean decoding again
        // for the next one.
        if (source != nullptr)
            dropWholeDecode(*source);
    });
    return answers;
}

// Takes the copies that nobody but the cache holds out of the scaled map, packs them if asked, and
// frees their pixels. Returns whether there was memory to give back.
bool PictureCache::collect(bool keepPacked)
{
    std::vector<std::pair<ScaledKey, juce::Image>> released;
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        for (auto at = scaled.begin(); at != scaled.end();)
        {
            // One reference is the map's own; more mean that an image elsewhere, a bitmap or the
            // source's decode still uses the pixels.
            if (at->second.second.getReferenceCount() <= 1)
            {
                released.emplace_back(at->first, std::move(at->second.second));
                at = scaled.erase(at);
            }
            else
                ++at;
        }
    }
    // Packed while there is an editor to show them again; the last one to
    // close takes the packed copies with it.
    std::vector<std::shared_ptr<const Packed>> packs(released.size());
    // Packing runs without lock, as it is slow. Each result has its own slot, so the threads do
    // not meet.
    if (keepPacked && getNumSessions() > 0)
        runTogether(released.size(), [&](size_t r) {
            if (! isPacked(released[r].first))
                packs[r] = pack(released[r].second);
        });
    bool trim = false;
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        for (size_t r = 0; r < released.size(); ++r)
            if (packs[r] != nullptr && sessions > 0)
                addPacked(released[r].first, packs[r]);
        trim = untrimmed || ! released.empty();
        untrimmed = false;
    }
    released.clear();
    if (trim)
        malloc_trim(0);
    return trim;
}

bool PictureCache::isPacked(const ScaledKey& key) const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return packed.count(key) != 0;
}

bool PictureCache::isHeldOrPacked(const ScaledKey& key) const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return packed.count(key) != 0 || scaled.count(key) != 0;
}

// The caller must hold lock. A key already present keeps its first copy and its place in the
// order.
void PictureCache::addPacked(const ScaledKey& key, const std::shared_ptr<const Packed>& copy)
{
    if (! packed.emplace(key, copy).second)
        return;
    packedBytes += static_cast<long long>(copy->size);
    packOrder.push_back(key);
    // The oldest go first when the packed copies grow past their share.
    while (packedBytes > maximumPackedBytes && ! packOrder.empty())
    {
        const auto found = packed.find(packOrder.front());
        if (found != packed.end())
        {
            packedBytes -= static_cast<long long>(found->second->size);
            packed.erase(found);
        }
        packOrder.pop_front();
    }
}

bool PictureCache::isCachePicture(const juce::Image& image)
{
    return CachedPixelData::sourceOfPart(image) != nullptr;
}

void PictureCache::keepPackedOnly(const std::vector<ScaleRequest>& wanted)
{
    // The keys are built just as scaleSource builds them, with the frame count clamped to 1;
    // otherwise a wanted copy would not be recognised and would be dropped.
    std::set<ScaledKey> keep;
    for (const ScaleRequest& request : wanted)
        if (const auto source = CachedPixelData::sourceOf(request.picture))
            keep.emplace(source.get(), juce::jmax(1, request.numFrames), request.frameWidth, request.frameHeight,
                         static_cast<int>(request.quality));
    // Outlives the block below, so the packed bytes are freed after the lock is released.
    std::vector<std::shared_ptr<const Packed>> dropped;
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        for (auto at = packed.begin(); at != packed.end();)
        {
            if (keep.count(at->first) == 0)
            {
                packedBytes -= static_cast<long long>(at->second->size);
                dropped.push_back(std::move(at->second));
                at = packed.erase(at);
            }
            else
                ++at;
        }
        // Keeps the order list in step with the map. A key left behind could later evict a newer
        // copy of the same key before its turn.
        packOrder.erase(std::remove_if(packOrder.begin(), packOrder.end(),
                                       [this](const ScaledKey& key) { return packed.count(key) == 0; }),
                        packOrder.end());
    }
}

// Preparations -------------------------------------------------------------------

PictureCache::Preparation::Preparation() : state(std::make_shared<State>()) {}

// Jobs share ownership of the state, so one still running can safely read its generation and lower
// pending after this object is gone.
PictureCache::Preparation::~Preparation()
{
    cancel();
}

void PictureCache::Preparation::start(const std::vector<ScaleRequest>& requests)
{
    getInstance().queue(state, requests);
}

void PictureCache::Preparation::cancel()
{
    getInstance().cancel(*state);
}

bool PictureCache::Preparation::isBusy() const
{
    PictureCache& cache = getInstance();
    const std::lock_guard<std::mutex> hold(cache.jobsLock);
    // Counts the jobs waiting and the ones being run, so it can stay true for a while after
    // cancel.
    return state->pending > 0;
}

void PictureCache::cancel(Preparation::State& owner)
{
    const std::lock_guard<std::mutex> hold(jobsLock);
    // Makes jobs already taken by a worker out of date; run compares this number with the job's
    // between its steps.
    ++owner.generation;
    const auto before = jobs.size();
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [&owner](const Job& job) { return job.owner.get() == &owner; }),
               jobs.end());
    // Only jobs removed from the queue are subtracted here. One in flight is counted off by its
    // worker when it ends, so no job is counted twice.
    owner.pending -= static_cast<int>(before - jobs.size());
}

void PictureCache::queue(const std::shared_ptr<Preparation::State>& owner, const std::vector<ScaleRequest>& requests)
{
    // A new list replaces the old one: what this owner still had waiting is removed first.
    cancel(*owner);
    // Nothing made now would be kept: copies live while an editor is open.
    if (getNumSessions() == 0)
        return;
    // One job per picture, in the order first asked for.
    std::vector<Job> made;
    std::map<const Source*, size_t> jobOfSource;
    for (const ScaleRequest& request : requests)
    {
        const auto source = request.whole ? CachedPixelData::sourceOfPart(request.picture)
                                          : CachedPixelData::sourceOf(request.picture);
        if (source == nullptr || (! request.whole && (request.frameWidth <= 0 || request.frameHeight <= 0)))
            continue;
        const auto [at, added] = jobOfSource.try_emplace(source.get(), made.size());
        // The generation of 0 is a filler; the owner's current one is set under jobsLock when the
        // job enters the queue.
        if (added)
            made.push_back({owner, 0, source, {}});
        made[at->second].requests.push_back(request);
    }
    if (made.empty())
        return;
    {
        const std::lock_guard<std::mutex> hold(jobsLock);
        for (Job& job : made)
        {
            job.generation = owner->generation;
            jobs.push_back(std::move(job));
            ++owner->pending;
        }
        // A few threads: the views' pictures are ready well before a user
        // clicks, and the audio and the message thread keep their cores.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // A quarter of the hardware threads, between 1 and 3: 2 threads give 1 worker, 8 give 2,
        // and 16 give 3.
        const size_t wanted = std::clamp<size_t>(cores / 4, 1, 3);
        try
        {
            while (workers.size() < wanted)
                workers.emplace_back([this] { work(); });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: each view makes its pictures as it shows.
            if (workers.empty())
            {
                for (const Job& job : jobs)
                    --job.owner->pending;
                jobs.clear();
            }
        }
    }
    jobsChanged.notify_all();
}

// Empties the queue and joins the workers. It must not be called with jobsLock or lock held, as
// the workers need both to finish.
void PictureCache::stopWorkers()
{
    std::vector<std::thread> ending;
    {
        const std::lock_guard<std::mutex> hold(jobsLock);
        stopping = true;
        for (const Job& job : jobs)
            --job.owner->pending;
        jobs.clear();
        // Moves the threads out so that they can be joined without jobsLock, and leaves workers
        // empty so that a later queue starts new ones.
        ending.swap(workers);
    }
    jobsChanged.notify_all();
    // A job in flight stops at its next step; a decode under way ends first.
    for (std::thread& worker : ending)
        worker.join();
    const std::lock_guard<std::mutex> hold(jobsLock);
    // Cleared only after the joins; earlier, a worker could miss it and go back to waiting, and
    // the join would never return.
    stopping = false;
}

int PictureCache::getNumWorkers()
{
    const std::lock_guard<std::mutex> hold(jobsLock);
    return static_cast<int>(workers.size());
}

void PictureCache::work()
{
    // Below the message thread and the audio: this is work ahead of need.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
    std::unique_lock<std::mutex> hold(jobsLock);
    for (;;)
    {
        // Waiting releases jobsLock. The condition is checked before the first wait too, so jobs
        // queued before this thread started are not missed.
        jobsChanged.wait(hold, [this] { return stopping || ! jobs.empty(); });
        if (stopping)
            return;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        // The job runs unlocked, so others can queue, cancel and take jobs meanwhile.
        hold.unlock();
        try
        {
            run(job);
        }
        catch (const std::exception&)
        {
            // Out of memory for a picture: the view makes it when it shows.
        }
        hold.lock();
        // Reached after a caught exception as well, so pending still comes back to zero.
        --job.owner->pending;
    }
}

// Prepares one picture: decodes it whole if asked, and puts the missing sizes among the packed
// copies, where scaleSource finds them. Sizes held or packed already cost no decode.
void PictureCache::run(const Job& job)
{
    // False once the owner has cancelled or started anew, or the workers are being stopped. It
    // takes jobsLock, so it must not be called with that held.
    const auto current = [this, &job] {
        const std::lock_guard<std::mutex> hold(jobsLock);
        return ! stopping && job.owner->generation == job.generation;
    };
    Source& source = *job.source;
    bool whole = false;
    std::vector<ScaleRequest> missing;
    for (const ScaleRequest& request : job.requests)
    {
        if (request.whole)
            whole = true;
        else if (! isHeldOrPacked({&source, juce::jmax(1, request.numFrames), request.frameWidth,
                                    request.frameHeight, static_cast<int>(request.quality)}))
            missing.push_back(request);
    }
    if (! current())
        return;
    if (whole)
        pixelsOf(source, true);
    if (missing.empty())
        return;
    const juce::Image decoded = CachedPixelData::conforming(source, pixelsOf(source, false));
    for (const ScaleRequest& request : missing)
    {
        const int numFrames = juce::jmax(1, request.numFrames);
        const ScaledKey key(&source, numFrames, request.frameWidth, request.frameHeight,
                            static_cast<int>(request.quality));
        if (! current())
            break;
        // Checked again because a view may have made this copy since the list was built. A picture
        // with fewer rows than frames cannot be split.
        if (isHeldOrPacked(key) || decoded.getHeight() < numFrames)
            continue;
        juce::Image made = request.frameWidth == decoded.getWidth() && request.frameHeight * numFrames == decoded.getHeight()
                             ? decoded
                             : scaleFrames(decoded, numFrames, request.frameWidth, request.frameHeight, request.quality);
        const auto copy = pack(made);
        // Frees the unpacked pixels before waiting for the locks below.
        made = {};
        if (copy == nullptr)
            continue;
        // Held until the copy is added, so that a cancel or a stop cannot come between the check
        // and the add: once either has returned, no copy of an outdated job appears.
        const std::lock_guard<std::mutex> holdJobs(jobsLock);
        if (stopping || job.owner->generation != job.generation)
            break;
        const std::lock_guard<std::recursive_mutex> hold(lock);
        if (sessions > 0)
            addPacked(key, copy);
    }
    dropWholeDecode(source);
}

// Compresses the pixel rows as they lie in memory, padding included, and notes the line stride
// needed to lay them out again. Returns null for a null image, when no buffer is to be had, or
// when zlib fails; callers then simply keep no packed copy.
std::shared_ptr<const PictureCache::Packed> PictureCache::pack(const juce::Image& image)
{
    if (! image.isValid())
        return nullptr;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    const uLong size = static_cast<uLong>(pixels.lineStride) * static_cast<uLong>(image.getHeight());
    // compressBound gives zlib's largest possible output for this size, so the compression cannot
    // run out of room. The excess is cut off by keepFirst.
    auto made = std::make_shared<Packed>(compressBound(size));
    if (made->bytes.data() == nullptr)
        return nullptr;
    made->format = image.getFormat();
    made->width = image.getWidth();
    made->height = image.getHeight();
    made->lineStride = pixels.lineStride;
    uLongf packedSize = static_cast<uLongf>(made->bytes.size());
    // The fastest level: these are unpacked when a view shows again.
    if (compress2(made->bytes.data(), &packedSize, pixels.data, size, Z_BEST_SPEED) != Z_OK)
        return nullptr;
    made->size = packedSize;
    made->bytes.keepFirst(packedSize);
    return made;
}

juce::Image PictureCache::unpack(const ScaledKey& key)
{
    std::shared_ptr<const Packed> found;
    {
        const std::lock_guard<std::recursive_mutex> hold(lock);
        const auto at = packed.find(key);
        if (at == packed.end())
            return {};
        // Sharing ownership keeps the bytes alive if the copy is evicted while it is being
        // unpacked without the lock.
        found = at->second;
    }
    juce::Image made = PictureDecoding::blankPicture(found->format, found->width, found->height);
    const juce::Image::BitmapData pixels(made, juce::Image::BitmapData::writeOnly);
    uLongf size = static_cast<uLongf>(pixels.lineStride) * static_cast<uLongf>(found->height);
    // The bytes are put back in one block, so they fit only a picture with the same line stride.
    // On a mismatch or a zlib error the null image makes scaleSource resample instead.
    if (pixels.lineStride != found->lineStride
        || uncompress(pixels.data, &size, found->bytes.data(), static_cast<uLong>(found->size)) != Z_OK)
        return {};
    const std::lock_guard<std::recursive_mutex> hold(lock);
    ++unpackings;
    return made;
}

int PictureCache::getNumPacked() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return static_cast<int>(packed.size());
}

// The compressed sizes, which are what counts against maximumPackedBytes.
long long PictureCache::getPackedBytes() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return packedBytes;
}

long long PictureCache::getNumUnpackings() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return unpackings;
}

int PictureCache::getNumScaled()
{
    // Collects first, so copies that no image uses any more are not counted; asking thus changes
    // what the cache holds.
    collect();
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return static_cast<int>(scaled.size());
}

long long PictureCache::getScaledBytes()
{
    collect();
    const std::lock_guard<std::recursive_mutex> hold(lock);
    long long total = 0;
    for (const auto& [key, entry] : scaled)
        total += pixelBytes(entry.second);
    return total;
}

// Counts copies added to the scaled map over the cache's life, not those held now. Copies the
// workers put straight among the packed ones are not in it.
long long PictureCache::getNumScalings() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return scalings;
}

int PictureCache::getNumDecoded() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return decodedNow;
}

// Bytes of the whole decodes held by the sources. A copy at the picture's own size can share those
// pixels and then shows up in getScaledBytes too.
long long PictureCache::getDecodedBytes() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    long long total = 0;
    for (const auto& [key, source] : sources)
        if (source != nullptr && source->decoded.isValid())
            total += pixelBytes(source->decoded);
    return total;
}

int PictureCache::getNumSessions() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return sessions;
}

// Counts the decodes made through pixelsOf, failed ones included; the decode getPicture may need
// for an unknown header is not in it.
long long PictureCache::getNumDecodes() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    return decodes;
}

std::vector<std::array<int, 3>> PictureCache::getCopySizes() const
{
    const std::lock_guard<std::recursive_mutex> hold(lock);
    std::vector<std::array<int, 3>> sizes;
    // Each item is the frame count, frame width and frame height of a key. A copy both held and
    // packed is listed twice.
    for (const auto& [key, entry] : scaled)
        sizes.push_back({std::get<1>(key), std::get<2>(key), std::get<3>(key)});
    for (const auto& [key, copy] : packed)
        sizes.push_back({std::get<1>(key), std::get<2>(key), std::get<3>(key)});
    return sizes;
}
