#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace Corvane::juce_ext
{
/** Checks XML text from outside before JUCE's XmlDocument may read it.

    XmlDocument recurses once an element without limit, and expands the
    entities a document type declaration defines, also into elements and also
    into themselves; a settings file can so take the program down at every
    start. This check reads without recursion and passes only well-formed
    documents of the plain kind JUCE writes: elements, attributes, text, the
    five predefined entities and character references, comments, CDATA and
    processing instructions (in an element, not before text: XmlDocument
    loops for good there); a document type only without declarations;
    nesting within the bound; every character in its shortest UTF-8 form,
    since XmlDocument reads an overlong '<' as markup. XmlDocument reads
    such a document as it is written, and what it writes of one passes
    again.

    It also reckons the memory XmlDocument would take for the document (each
    element, attribute and text with its strings and the buffers they are
    read into) and refuses it past maximumDocumentBytes (64 MB): a few bytes
    such as <a/> cost a hundred in elements, and XmlDocument's peak for a
    document that passes stays within the bound. */
class BoundedXML
{
public:
    /** Elements nested deeper, the root counting as the first level, are refused. */
    static constexpr int maximumNesting = 256;

    /** Sees each attribute with its value decoded, at its element's depth
        (the root's are at 1); returning false refuses the document. */
    using AttributeCheck = std::function<bool(int depth, const juce::String& element, const juce::String& attribute,
                                              const juce::String& value)>;

    /** The most memory XmlDocument may take for one document, as the check reckons it. */
    static constexpr std::size_t maximumDocumentBytes = std::size_t(64) << 20;

    /** The root element's tag goes to rootTag when it is given. */
    static juce::Result check(const juce::String& text, juce::String* rootTag = nullptr,
                              const AttributeCheck& attributeCheck = {}, int nestingLimit = maximumNesting,
                              std::size_t maximumBytes = maximumDocumentBytes);

    BoundedXML() = delete;
};
} // namespace Corvane::juce_ext
