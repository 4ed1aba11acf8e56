/*
 * Records parameter gestures and metadata edits as actions, and puts an action's value back on the
 * owner. beginGesture keeps an unfinished action in openGestures under the parameter's index;
 * endGesture takes it out, fills in the end value and passes it to addAction. apply tells the two
 * kinds apart by their kind string.
 */
#include "framework/juce_ext/AudioApplication.h"

namespace Corvane::juce_ext
{
void AudioApplication::UndoRedoHandler::beginGesture(int index, float startValue)
{
    if (index < 0 || index >= owner.getParameters().size())
        return;
    const double start = startValue;
    // The 0.0 is a filler until endGesture sets the redo value.
    openGestures.set(index, Action(Variant("Parameter"), Variant(index), Variant(start), Variant(0.0)));
}

void AudioApplication::UndoRedoHandler::endGesture(int index, float endValue)
{
    // An end without a matching begin records nothing.
    if (! openGestures.containsKey(index) || index < 0 || index >= owner.getParameters().size())
        return;
    Action action(openGestures.get(index));
    openGestures.remove(index);
    action.setRedoValue(Variant(static_cast<double>(endValue)));
    addAction(action);
}

void AudioApplication::UndoRedoHandler::recordMetadataChange(const Variant& key, const Variant& oldValue,
                                                             const Variant& newValue)
{
    addAction(Action(Variant("Metadata"), key, oldValue, newValue));
}

void AudioApplication::UndoRedoHandler::apply(const Action& action, const Variant& value)
{
    const Variant& kind = action.getKind();
    if (kind.isString() && kind.getStringReference() == String("Parameter"))
    {
        const juce::Array<juce::AudioProcessorParameter*>& parameters = owner.getParameters();
        const Variant& target = action.getTarget();
        // Indexes outside the owner's present parameter list are ignored.
        if (target.isInt() && target.getInt() >= 0 && target.getInt() < parameters.size())
            parameters.getUnchecked(target.getInt())->setValueNotifyingHost(static_cast<float>(value.toDouble()));
    }
    if (kind.isString() && kind.getStringReference() == String("Metadata") && action.getTarget().isString())
        owner.applyProgramMetadata(action.getTarget().getStringReference(), value);
}
} // namespace Corvane::juce_ext
