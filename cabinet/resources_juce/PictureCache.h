#pragma once

#include "cabinet/resources/PraxelResourceLoader.h"
#include "cabinet/resources_juce/PictureDecoding.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

// The process's decoded pictures, one copy each for every instance and
// editor. A picture handed out knows its size and format from the entry's
// header alone; its pixels are decoded the first time something draws or
// reads it and are kept while an editor is open, so an instance that only
// renders audio decodes nothing, and the last editor to close takes the
// pixels with it (they are decoded again when one next draws).
//
// The large pictures (film strips, backgrounds) are drawn from copies scaled
// to the device pixels they cover, one per size shared by every user. Once
// such a copy is made, the whole decode goes, unless something draws the
// picture itself: only the copies stay. Copies live as long as somebody
// holds them; large ones in mappings of their own, so what is released goes
// back to the system at once.
//
// Copies can also be made ahead of need on the cache's worker threads (a
// Preparation), which start with the first such job and are joined when the
// last session closes.
class PictureCache
{
public:
    static PictureCache& getInstance();
    ~PictureCache();

    // Held by each open editor: while any is held, decoded pictures stay.
    class Session
    {
    public:
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
    };

    // The entry of the archive as a picture decoded on first use; a null
    // image when the archive has no such entry or it is not a picture. The
    // archive may go on changing: a picture that no longer decodes to what
    // its header promised is drawn as transparent pixels.
    juce::Image getPicture(const std::shared_ptr<PraxelResourceLoader::Archive>& archive, const Corvane::String& entry);

    // The picture's frames (numFrames stacked vertically, a plain picture is
    // one), each scaled to frameWidth x frameHeight, stacked in the same
    // order; the frame at its own size gives the picture itself. A picture of
    // this cache is scaled once per size and quality for every caller;
    // another is scaled for this caller alone. Any thread; null for a null
    // picture or an empty size.
    juce::Image getScaled(const juce::Image& picture, int numFrames, int frameWidth, int frameHeight,
                          juce::Graphics::ResamplingQuality quality);

    struct ScaleRequest
    {
        juce::Image picture;
        int numFrames = 1, frameWidth = 0, frameHeight = 0;
        juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
        // Drawn at its own size (the picture may be a part of one of this
        // cache's): decoded and kept whole; the sizes above are not used.
        bool whole = false;
    };
    // getScaled for each request, several at once on worker threads; the
    // answers in the order asked (a whole picture's is the picture). Called
    // on the thread that drops the answers.
    std::vector<juce::Image> getScaled(const std::vector<ScaleRequest>& requests);

    // Pictures made ahead of need for one editor, on the cache's worker
    // threads: each copy asked for is made and kept packed (as a hidden
    // view's are), each picture drawn whole is decoded, so a view shown
    // later unpacks instead of decoding. Only this cache's pictures are
    // made. Message thread.
    class Preparation
    {
    public:
        Preparation();
        // Cancels: what is queued is dropped, what a worker is making is not kept.
        ~Preparation();
        Preparation(const Preparation&) = delete;
        Preparation& operator=(const Preparation&) = delete;

        // Drops what an earlier start asked for and is not made yet, then
        // queues these, one job per picture so each is decoded once.
        void start(const std::vector<ScaleRequest>& requests);
        void cancel();
        // Jobs queued or being made, for tests and benchmarks.
        bool isBusy() const;

    private:
        friend class PictureCache;
        struct State
        {
            // A job of an older generation is not run, nor its copies kept.
            long long generation = 0;
            int pending = 0;
        };
        std::shared_ptr<State> state;
    };

    // Whether the image is one of this cache's pictures or a part of one,
    // not drawn into.
    static bool isCachePicture(const juce::Image& image);

    // Forgets the packed copies that are not among these requests: after a
    // zoom change, those at the old sizes.
    void keepPackedOnly(const std::vector<ScaleRequest>& wanted);

    // Forgets the scaled copies nobody holds any more and gives the memory
    // freed back to the system; answers whether anything went. With
    // keepPacked, while an editor is open, each such copy is kept packed (a
    // fraction of its size, the oldest dropped past a share of memory), so a
    // view shown again unpacks its pictures instead of decoding them again.
    bool collect(bool keepPacked = false);

    // What the cache holds, for tests and benchmarks.
    int getNumDecoded() const;
    // The pixel bytes of the pictures decoded whole.
    long long getDecodedBytes() const;
    // Scaled copies held by somebody, and their pixel bytes.
    int getNumScaled();
    long long getScaledBytes();
    // Scaled copies made since the process began.
    long long getNumScalings() const;
    // Copies kept packed, their bytes, and unpackings since the process began.
    int getNumPacked() const;
    long long getPackedBytes() const;
    long long getNumUnpackings() const;
    static constexpr long long maximumPackedBytes = 64ll << 20;
    int getNumSessions() const;
    // Decodes since the process began.
    long long getNumDecodes() const;
    // The frame count, frame width and height of every copy held or packed.
    std::vector<std::array<int, 3>> getCopySizes() const;
    // Worker threads running now.
    int getNumWorkers();
    // Stops the workers, dropping the jobs queued: at the last session's end
    // and at JUCE's shutdown, before the module may go.
    void stopWorkers();

    // One entry's picture: what its header says and, once decoded, its pixels.
    struct Source
    {
        std::shared_ptr<PraxelResourceLoader::Archive> archive;
        Corvane::String entry;
        juce::Image::PixelFormat format = juce::Image::ARGB;
        int width = 0, height = 0;
        juce::Image decoded;
        // Tried and not decodable: not tried again before the next session ends.
        bool failed = false;
        // Drawn or read at its own size: the decode stays until the session ends.
        bool usedWhole = false;
        // Serialises this source's decoding without holding up the others.
        std::mutex decoding;
    };

    // The pixels of a source, decoded now if they are not held; whole tells
    // that the caller uses them at their own size.
    juce::Image pixelsOf(Source& source, bool whole = true);

private:
    PictureCache() = default;

    void openSession();
    void closeSession();

    // A scaled copy's pixels, deflated, in a mapping of their own.
    struct Packed
    {
        explicit Packed(size_t capacity) : bytes(capacity) {}
        juce::Image::PixelFormat format = juce::Image::ARGB;
        int width = 0, height = 0, lineStride = 0;
        PictureDecoding::MappedBytes bytes;
        size_t size = 0;
    };

    using Key = std::pair<const PraxelResourceLoader::Archive*, std::string>;
    // Source, frames, frame width and height, resampling quality.
    using ScaledKey = std::tuple<const Source*, int, int, int, int>;

    struct Job
    {
        std::shared_ptr<Preparation::State> owner;
        long long generation = 0;
        std::shared_ptr<Source> source;
        std::vector<ScaleRequest> requests;
    };

    bool isPacked(const ScaledKey& key) const;
    bool isHeldOrPacked(const ScaledKey& key) const;
    // Keeps the packed copy, the oldest going past their share. Holding lock.
    void addPacked(const ScaledKey& key, const std::shared_ptr<const Packed>& copy);
    void queue(const std::shared_ptr<Preparation::State>& owner, const std::vector<ScaleRequest>& requests);
    void cancel(Preparation::State& owner);
    void work();
    void run(const Job& job);
    static std::shared_ptr<const Packed> pack(const juce::Image& image);
    juce::Image unpack(const ScaledKey& key);
    juce::Image scaledKeepingWhole(const juce::Image& picture, int numFrames, int frameWidth, int frameHeight,
                                   juce::Graphics::ResamplingQuality quality);
    juce::Image scaleSource(const std::shared_ptr<Source>& source, int numFrames, int frameWidth, int frameHeight,
                            juce::Graphics::ResamplingQuality quality);
    void dropWholeDecode(Source& source);

    mutable std::recursive_mutex lock;
    std::map<Key, std::shared_ptr<Source>> sources;
    // Each copy with the source it was made from, which it keeps known.
    std::map<ScaledKey, std::pair<std::shared_ptr<Source>, juce::Image>> scaled;
    std::map<ScaledKey, std::shared_ptr<const Packed>> packed;
    std::deque<ScaledKey> packOrder;
    long long packedBytes = 0;
    long long unpackings = 0;
    int sessions = 0;
    int decodedNow = 0;
    long long decodes = 0;
    long long scalings = 0;
    // Memory freed since the allocator last gave it back.
    bool untrimmed = false;

    // The preparations' jobs. Taken before lock where both are held, never after.
    std::mutex jobsLock;
    std::condition_variable jobsChanged;
    std::deque<Job> jobs;
    std::vector<std::thread> workers;
    bool stopping = false;
};
