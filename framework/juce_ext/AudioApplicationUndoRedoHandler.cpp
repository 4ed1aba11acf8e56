#include "framework/juce_ext/AudioApplication.h"

namespace Corvane::juce_ext
{
void AudioApplication::UndoRedoHandler::beginGesture(int index)
{
    const juce::Array<juce::AudioProcessorParameter*>& parameters = owner.getParameters();
    if (index < 0 || index >= parameters.size())
        return;
    const double start = parameters.getUnchecked(index)->getValue();
    openGestures.set(index, Action(Variant("Parameter"), Variant(index), Variant(start), Variant(0.0)));
}

void AudioApplication::UndoRedoHandler::endGesture(int index)
{
    const juce::Array<juce::AudioProcessorParameter*>& parameters = owner.getParameters();
    if (! openGestures.containsKey(index) || index < 0 || index >= parameters.size())
        return;
    Action action(openGestures.get(index));
    openGestures.remove(index);
    action.setRedoValue(Variant(static_cast<double>(parameters.getUnchecked(index)->getValue())));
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
        if (target.isInt() && target.getInt() >= 0 && target.getInt() < parameters.size())
            parameters.getUnchecked(target.getInt())->setValueNotifyingHost(static_cast<float>(value.toDouble()));
    }
    if (kind.isString() && kind.getStringReference() == String("Metadata") && action.getTarget().isString())
        owner.applyProgramMetadata(action.getTarget().getStringReference(), value);
}
} // namespace Corvane::juce_ext
