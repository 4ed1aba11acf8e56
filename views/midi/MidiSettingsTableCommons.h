#pragma once

#include "core/containers/AbstractComparator.h"
#include "core/containers/Array.h"
#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "core/text/String.h"
#include "core/values/Variant.h"
#include "ui/controls/VectorIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

namespace Corvane
{
class MidiLearnHandler;
}

// What the parameter and the special-function binding tables share: their rows,
// the buttons and sliders of their cells, their sort orders and the frame of a
// table that lists one scope of the learn handler's bindings.
namespace MidiSettingsTableCommons
{
// The kind of a row's message; only CC and PC rows come from the handler.
enum MessageKind : Corvane::int32
{
    cc = 0,
    pc = 1,
    expression = 2,
    none = 3
};

// The first row number that stands for no message.
constexpr int unassignedNumber = 128;

// The row text of a special function 0x10000 + i; null for other targets.
Corvane::String getSpecialFunctionName(Corvane::int32 target);

// One row of a table.
struct DataEntry
{
    Corvane::int32 target = -1;
    Corvane::String name;
    Corvane::int32 messageKind = none;
    Corvane::uint8 messageNumber = 255;
    float minimum = 0.0f;
    float maximum = 1.0f;
    Corvane::Variant data;
    bool tap = false;

    bool isUnassigned() const noexcept { return messageNumber >= unassignedNumber; }
    // "Assign...", or the kind and number as in "CC # 7".
    Corvane::String getMidiMessageText() const;
    bool operator==(const DataEntry& other) const noexcept { return target == other.target; }
};

enum class MidiBindingAction
{
    learn = 0,
    remove = 1
};

// What a row's button acts on, copied from the row when the cell was made.
struct MidiBindingActionButtonBase
{
    int rowIndex = -1;
    int target = -1;
    Corvane::int32 messageKind = none;
    Corvane::uint8 messageNumber = 255;
    MidiBindingAction action = MidiBindingAction::learn;
    Corvane::Variant data;
    bool tap = false;

    void copyRow(int row, const DataEntry& entry);
};

// The "MIDI Message" cell: starts a learn that replaces the row's message.
class MidiBindingActionTextButton : public MidiBindingActionButtonBase, public juce::TextButton
{
public:
    MidiBindingActionTextButton();
};

// The delete cell: removes the row's binding.
class MidiBindingActionIconButton : public MidiBindingActionButtonBase, public VectorIconButton
{
public:
    MidiBindingActionIconButton();
};

// A "Min Value" or "Max Value" cell, with the message of its binding.
class MidiValueSlider : public juce::Slider
{
public:
    int rowIndex = -1;
    int target = -1;
    Corvane::int32 messageKind = none;
    Corvane::uint8 messageNumber = 255;
    bool isMaximum = false;
};

// Rows by name, byte by byte.
class MidiBindingsParameterNameComparator : public Corvane::AbstractComparator<DataEntry>,
                                            public Corvane::Singleton<MidiBindingsParameterNameComparator>,
                                            private Corvane::Uncopyable
{
    friend class Corvane::Singleton<MidiBindingsParameterNameComparator>;

public:
    int compare(const DataEntry& a, const DataEntry& b) const override;
    bool equals(const DataEntry& a, const DataEntry& b) const override { return a.target == b.target; }

private:
    MidiBindingsParameterNameComparator() = default;
};

// Rows by message text, byte by byte: "Assign..." first, "CC # 10" before "CC # 2".
class MidiBindingsMidiMessageComparator : public Corvane::AbstractComparator<DataEntry>,
                                          public Corvane::Singleton<MidiBindingsMidiMessageComparator>,
                                          private Corvane::Uncopyable
{
    friend class Corvane::Singleton<MidiBindingsMidiMessageComparator>;

public:
    int compare(const DataEntry& a, const DataEntry& b) const override;
    bool equals(const DataEntry& a, const DataEntry& b) const override { return a.target == b.target; }

private:
    MidiBindingsMidiMessageComparator() = default;
};

// A table of one scope's bindings, rebuilt from the learn handler whenever it
// shows, is refreshed, is sorted or one of its buttons was clicked. Its sizes
// are written in its design size and follow its height.
class BindingsTable : public juce::TableListBox,
                      public juce::TableListBoxModel,
                      public juce::Slider::Listener,
                      public juce::Button::Listener
{
public:
    struct Column
    {
        int id;
        const char* header;
        int width;
        int minimumWidth;
        bool sortable;
        float share;
    };

    ~BindingsTable() override;

    // Rebuilds the rows and the cells.
    void refreshTable();
    // Rebuilds and sorts the rows; keeps the old ones while there is no learn handler.
    void refreshEntries();

    bool isGlobal() const noexcept { return global; }
    const Corvane::Array<DataEntry>& getEntries() const noexcept { return entries; }
    int getBaseWidth() const noexcept { return baseWidth; }
    int getBaseHeight() const noexcept { return baseHeight; }
    // The table's height over its design height.
    float getScale() const noexcept;

    int getNumRows() override { return entries.size(); }
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    void sortOrderChanged(int columnId, bool isForwards) override;
    int getColumnAutoSizeWidth(int columnId) override;

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

protected:
    BindingsTable(PraxelAudioApplication& application, bool isGlobal, int baseWidth, int baseHeight,
                  const juce::String& componentName, const Column* columns, int numColumns);

    // Whether the table lists a binding of this target.
    virtual bool keepsTarget(Corvane::int32 target) const = 0;
    virtual void nameRow(DataEntry& entry) const = 0;
    // Rows the table shows even without a binding.
    virtual void addPlaceholders() {}
    virtual void startLearn(const MidiBindingActionButtonBase& button) = 0;

    // Cells both tables make the same way.
    juce::Component* makeLabel(const juce::String& text) const;
    juce::Component* makeLearnButton(int row);
    juce::Component* makeRemoveButton(int row);

    PraxelAudioApplication& application;
    Corvane::Array<DataEntry> entries { 16 };

private:
    void addBindingsOf(Corvane::int32 kind);

    bool global;
    int baseWidth;
    int baseHeight;
    const Column* columns;
    int numColumns;
    const Corvane::AbstractComparator<DataEntry>* comparator;
    bool sortAscending = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BindingsTable)
};
} // namespace MidiSettingsTableCommons
