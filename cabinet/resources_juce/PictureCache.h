#pragma once

#include "cabinet/resources/PraxelResourceLoader.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// The process's decoded pictures, one copy each for every instance and
// editor. A picture handed out knows its size and format from the entry's
// header alone; its pixels are decoded the first time something draws or
// reads it and are kept while an editor is open, so an instance that only
// renders audio decodes nothing, and the last editor to close takes the
// pixels with it (they are decoded again when one next draws).
class PictureCache
{
public:
    static PictureCache& getInstance();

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

    // What the cache holds, for tests and benchmarks.
    int getNumDecoded() const;
    int getNumSessions() const;
    // Decodes since the process began.
    long long getNumDecodes() const;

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
    };

    // The pixels of a source, decoded now if they are not held.
    juce::Image pixelsOf(Source& source);

private:
    PictureCache() = default;

    void openSession();
    void closeSession();

    using Key = std::pair<const PraxelResourceLoader::Archive*, std::string>;
    mutable std::recursive_mutex lock;
    std::map<Key, std::shared_ptr<Source>> sources;
    int sessions = 0;
    int decodedNow = 0;
    long long decodes = 0;
};
