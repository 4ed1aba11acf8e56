#pragma once

#include <functional>
#include <memory>

/** What the main editors of every application instance in the process share.
    Each instance holds it through a juce::SharedResourcePointer, so it is made
    with the first instance and ends with the last: whatever it keeps stops
    before the product's code can be unloaded, not at process exit. Message
    thread only. */
class SharedEditorObjects
{
public:
    class Object
    {
    public:
        virtual ~Object() = default;
    };

    /** The editors' version checker, made by make on the first call. */
    Object& getVersionChecker(const std::function<std::unique_ptr<Object>()>& make)
    {
        if (versionChecker == nullptr)
            versionChecker = make();
        return *versionChecker;
    }

    bool hasVersionChecker() const noexcept { return versionChecker != nullptr; }

private:
    std::unique_ptr<Object> versionChecker;
};
