/*
 * Routes reads and writes by index or key to one of two targets, chosen by the binding mode, and
 * watches the processor's figures for changes. In Application mode the parameter binder translates
 * the editor's index or key: reads come from the current program, parameter writes go to the host
 * parameter and metadata writes to the application. In Components mode index and key go unchanged
 * to the bound components: reads ask the first in the list, writes go through the whole list. The
 * figures are sampled when an application editor is set and compared on idle ticks, where a hook
 * is called for each one that differs.
 */
#include "framework/juce_ext/editors/AudioProcessorEditor.h"

#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "framework/juce_ext/editors/ShowingOnScreen.h"

#include <cmath>
#include <limits>

namespace Corvane::juce_ext
{
namespace
{
Result ok()
{
    return Result(true, "OK");
}

Result ko()
{
    return Result(false, "KO");
}

Result indexNotFound(int index)
{
    return Result(false, String("Parameter binding not found for index: ") + String(index, "%d"));
}

// Tail seconds × rate, truncated; an endless or absurd tail stays within range.
int32 tailInSamples(double seconds, double sampleRate)
{
    const double samples = std::trunc(seconds * sampleRate);
    // Written as a negated comparison so that NaN, such as an endless tail times a rate of 0,
    // gives 0 along with negative tails.
    if (!(samples > 0.0))
        return 0;
    // The limit is tested before the cast, since converting a double beyond int32's range is
    // undefined. 2.5 s at 44100 gives 110250; an infinite tail gives the int32 maximum.
    return samples >= static_cast<double>(std::numeric_limits<int32>::max()) ? std::numeric_limits<int32>::max()
                                                                             : static_cast<int32>(samples);
}
} // namespace

AudioProcessorEditor::AudioProcessorEditor(AudioApplicationEditor* applicationEditor, ParameterBinder* parameterBinder)
    : parameterBinder(parameterBinder)
{
    setApplicationEditor(applicationEditor);
}

AudioProcessorEditor::~AudioProcessorEditor()
{
    // Only the helper is owned; the application editor, the binder and the bound components are
    // left alone.
    delete resizeHelper;
}

// The application editor must not be null here; both callers test it first.
AudioProcessorEditor::ProcessorFigures AudioProcessorEditor::readProcessor() const
{
    const AudioApplication& app = applicationEditor->getApplication();
    const double rate = app.getSampleRate();
    return { static_cast<float>(rate), app.getBlockSize(), static_cast<float>(app.getLatencySamples()),
             tailInSamples(app.getTailLengthSeconds(), rate) };
}

void AudioProcessorEditor::setApplicationEditor(AudioApplicationEditor* editor)
{
    applicationEditor = editor;
    if (applicationEditor == nullptr)
        return;
    // Taking the figures now keeps the next idle tick from reporting the new application's
    // existing values as changes. Setting null returns before this and leaves the old figures in
    // place.
    const ProcessorFigures f = readProcessor();
    cachedSampleRate = f.sampleRate;
    cachedBlockSize = f.blockSize;
    cachedLatency = f.latency;
    cachedTailSamples = f.tailSamples;
}

void AudioProcessorEditor::bindComponent(ProgrammableComponent* component)
{
    // The component is in the list before the hook runs, so the hook can already read and write
    // through the editor.
    boundComponents.add(component);
    onComponentBound(component);
}

void AudioProcessorEditor::unbindAllComponents()
{
    if (boundComponents.size() == 0)
        return;
    LinkedList<ProgrammableComponent*> formerlyBound;
    // The list is emptied before any hook runs: a hook finds no components bound, and one that
    // binds a component again does not disturb this loop.
    formerlyBound.swapWith(boundComponents);
    for (auto* n = formerlyBound.firstNode(); n != nullptr; n = n->next)
        onComponentUnbound(n->value);
}

ProgrammableComponent* AudioProcessorEditor::earliestBound() const
{
    auto* first = boundComponents.firstNode();
    return first != nullptr ? first->value : nullptr;
}

bool AudioProcessorEditor::isReverseBound(int index) const
{
    // A true result also proves that the binder is not null, which the callers rely on when they
    // use it next.
    return parameterBinder != nullptr && parameterBinder->isReverseBound(index);
}

bool AudioProcessorEditor::isReverseKeyBound(const String& key) const
{
    return parameterBinder != nullptr && parameterBinder->isReverseKeyBound(key);
}

// Looked up on each call and not kept, so a change of bank or program shows in the next read. Both
// levels are tested before the program is fetched.
const Program* AudioProcessorEditor::currentProgram() const
{
    if (applicationEditor == nullptr)
        return nullptr;
    ProgramBankAggregator& aggregator = applicationEditor->getApplication().getProgramBankAggregator();
    if (!aggregator.hasCurrentBank() || !aggregator.getCurrentBank().hasCurrentProgram())
        return nullptr;
    return &aggregator.getCurrentBank().getCurrentProgram();
}

juce::AudioProcessorParameter* AudioProcessorEditor::getHostParameter(int index) const
{
    return applicationEditor != nullptr ? applicationEditor->getApplication().getParameters()[index] : nullptr;
}

bool AudioProcessorEditor::setHostValue(int hostIndex, float value, bool notifyHost)
{
    juce::AudioProcessorParameter* p = getHostParameter(hostIndex);
    if (p == nullptr)
        return false;
    if (notifyHost)
    {
        // The gesture around the value lets the host take it as one complete edit.
        p->beginChangeGesture();
        p->setValueNotifyingHost(value);
        p->endChangeGesture();
    }
    else
    {
        // A host parameter's own setValue tells nobody, so the application is
        // handed the change directly: the program and the sound follow, the
        // host and the undo history do not.
        p->setValue(value);
        // A parameter was found, so applicationEditor cannot be null here.
        applicationEditor->getApplication().parameterValueChanged(hostIndex, value);
    }
    return true;
}

String AudioProcessorEditor::getParameterName(int index) const
{
    if (bindingMode == BindingMode::Components)
    {
        // Bound components are taken to be alike, so the first one answers for all.
        const ProgrammableComponent* c = earliestBound();
        if (c != nullptr && index >= 0 && index < c->getNumParameters())
            return c->getParameterName(index);
    }
    else if (bindingMode == BindingMode::Application && isReverseBound(index))
    {
        const Program* program = currentProgram();
        // Two checks are needed: the binder must know the editor's index, and the current program
        // must have the index it translates to. If either fails, the fallback below is returned.
        const int target = parameterBinder->getReverseBoundIndex(index);
        if (program != nullptr && program->isValidIndex(target))
            return program->getParameter(target).name;
    }
    return "Unknown";
}

float AudioProcessorEditor::getParameterValue(int index) const
{
    if (bindingMode == BindingMode::Components)
    {
        const ProgrammableComponent* c = earliestBound();
        if (c != nullptr && index >= 0 && index < c->getNumParameters())
            return c->getParameterValue(index);
    }
    else if (bindingMode == BindingMode::Application && isReverseBound(index))
    {
        const Program* program = currentProgram();
        const int target = parameterBinder->getReverseBoundIndex(index);
        if (program != nullptr && program->isValidIndex(target))
            return program->getParameterValue(target);
    }
    // An unbound index, a missing program and an unknown mode all read as 0, which a caller cannot
    // tell from a real value of 0.
    return 0.0f;
}

Variant AudioProcessorEditor::getMetadataValue(const String& key) const
{
    if (bindingMode == BindingMode::Components)
    {
        if (const ProgrammableComponent* c = earliestBound())
            return c->getMetadataValue(key);
    }
    else if (bindingMode == BindingMode::Application && isReverseKeyBound(key))
    {
        const Program* program = currentProgram();
        const String target = parameterBinder->getReverseBoundKey(key);
        if (program != nullptr && program->hasMetadata(target))
            return program->getMetadataValue(target);
    }
    return Variant();
}

Result AudioProcessorEditor::setParameterValue(int index, float value, bool notifyHost)
{
    if (bindingMode == BindingMode::Components)
    {
        // One refusal does not stop the loop, so the other components still get the value. A
        // component without this index is passed over and does not count as a refusal: with 4 and
        // 8 parameters, index 5 reaches only the second. notifyHost plays no part in this mode.
        bool allAccepted = true;
        for (auto* n = boundComponents.firstNode(); n != nullptr; n = n->next)
            if (index >= 0 && index < n->value->getNumParameters() && !n->value->setParameterValue(index, value))
                allAccepted = false;
        return allAccepted ? ok() : ko();
    }
    if (bindingMode != BindingMode::Application)
        return ko();
    if (!isReverseBound(index))
        return indexNotFound(index);
    // The binder may know an index whose host parameter the application lacks; the error then
    // names the editor's index, not the translated one.
    return setHostValue(parameterBinder->getReverseBoundIndex(index), value, notifyHost) ? ok() : indexNotFound(index);
}

Result AudioProcessorEditor::setParameterRealValue(int index, float value)
{
    if (bindingMode == BindingMode::Components)
    {
        bool allAccepted = true;
        for (auto* n = boundComponents.firstNode(); n != nullptr; n = n->next)
            if (index >= 0 && index < n->value->getNumParameters() && !n->value->setParameterRealValue(index, value))
                allAccepted = false;
        return allAccepted ? ok() : ko();
    }
    if (bindingMode != BindingMode::Application)
        return ko();
    // Real values are for bound components only; in Application mode the call changes nothing, and
    // the result tells a bound index from an unbound one.
    return isReverseBound(index) ? Result(false, "Not supported") : indexNotFound(index);
}

Result AudioProcessorEditor::setMetadataValue(const String& key, const Variant& value)
{
    if (bindingMode == BindingMode::Components)
    {
        bool allAccepted = true;
        // Unlike a parameter index, the key is not checked first, so a component that refuses it
        // makes the whole result fail, though the others are still written.
        for (auto* n = boundComponents.firstNode(); n != nullptr; n = n->next)
            if (!n->value->setMetadataValue(key, value).ok)
                allAccepted = false;
        return allAccepted ? ok() : ko();
    }
    if (bindingMode != BindingMode::Application)
        return ko();
    // The editor is tested here because metadata goes straight to the application, not through
    // getHostParameter, which has its own null test.
    if (!isReverseKeyBound(key) || applicationEditor == nullptr)
        return Result(false, String("Metadata binding not found for key: ") + key);
    return applicationEditor->getApplication().setProgramMetadata(parameterBinder->getReverseBoundKey(key), value);
}

Result AudioProcessorEditor::resetToDefaults(bool notifyHost)
{
    if (bindingMode == BindingMode::Components)
    {
        for (auto* n = boundComponents.firstNode(); n != nullptr; n = n->next)
            n->value->resetToDefault();
        return ok();
    }
    if (bindingMode != BindingMode::Application)
        return ko();
    // Without a binder there is nothing to walk and the reset succeeds without changing anything.
    const int count = parameterBinder != nullptr ? parameterBinder->getNumBindings() : 0;
    for (int i = 0; i < count; ++i)
    {
        if (!isReverseBound(i))
            continue;
        // The loop runs over the editor's indices, while the default belongs to the host
        // parameter, so the index is translated before the default is read.
        const int hostIndex = parameterBinder->getReverseBoundIndex(i);
        if (juce::AudioProcessorParameter* p = getHostParameter(hostIndex))
            setHostValue(hostIndex, p->getDefaultValue(), notifyHost);
    }
    return ok();
}

void AudioProcessorEditor::handleIdleTick(bool force)
{
    // force skips only the visibility test; without an application editor there is no processor to
    // read.
    if ((!force && !isShowingOnScreen(*this)) || applicationEditor == nullptr)
        return;
    ++tickCount;
    // Figures are compared only on ticks that pass the divider, so a change can wait up to
    // idleDivider counted ticks before it is reported.
    if (idleDivider > 1 && tickCount % idleDivider != 0)
        return;
    const ProcessorFigures f = readProcessor();
    // Exact comparison works because both sides went through the same conversion to float.
    if (f.sampleRate != cachedSampleRate)
        onSampleRateChanged(f.sampleRate);
    if (f.blockSize != cachedBlockSize)
        onBlockSizeChanged(f.blockSize);
    if (f.latency != cachedLatency)
        onLatencyChanged(static_cast<int>(f.latency));
    if (f.tailSamples != cachedTailSamples)
        onTailLengthChanged(f.tailSamples);
    // The cached figures are updated after the hooks, so a hook gets the new value as its argument
    // and can still read the old one from the member. onIdle sees the new ones.
    cachedSampleRate = f.sampleRate;
    cachedBlockSize = f.blockSize;
    cachedLatency = f.latency;
    cachedTailSamples = f.tailSamples;
    onIdle();
}

void AudioProcessorEditor::setBaseSize(int width, int height)
{
    if (resizeHelper != nullptr)
        return;
    // The helper is made before setSize, which can run layout at once.
    resizeHelper = new ComponentResizeHelper(*this, width, height);
    setSize(width, height);
}

void AudioProcessorEditor::restoreBaseSize()
{
    if (resizeHelper != nullptr)
        setSize(resizeHelper->getBaseWidth(), resizeHelper->getBaseHeight());
}

bool AudioProcessorEditor::isBetweenIdleTicks() const noexcept
{
    // Looks ahead to the next counted tick: with a divider of 4, a count of 3 gives false because
    // tick 4 does the idle work, and a count of 4 gives true. A divider of 1 or less gives false.
    return idleDivider > 1 && (tickCount + 1) % idleDivider != 0;
}
} // namespace Corvane::juce_ext
