#pragma once

// The names the application unit, its controller and the views share: program and
// session metadata keys, the values some of them take, and the preset's descriptive
// fields. Plain literals, so that using one never depends on static initialisation
// order. The slot names, which are also slot metadata keys, are Praxel::Slot's.
namespace Praxel::Text
{
// Program metadata beside the 18 slot keys.
inline constexpr char cab1Model[] = "Cab1Model";
inline constexpr char cab2Model[] = "Cab2Model";
inline constexpr char cab1IRPath[] = "Cab1IRPath";
inline constexpr char cab2IRPath[] = "Cab2IRPath";
inline constexpr char cab1Type[] = "Cab1Type";
inline constexpr char cab2Type[] = "Cab2Type";
inline constexpr char cabsLinkDistance[] = "CabsLinkDistance";
inline constexpr char cabsLinkAngle[] = "CabsLinkAngle";
inline constexpr char cabsLinkHPF[] = "CabsLinkHPF";
inline constexpr char cabsLinkLPF[] = "CabsLinkLPF";
inline constexpr char cabsLinkLevel[] = "CabsLinkLevel";
inline constexpr char cabsLinkRoom[] = "CabsLinkRoom";
inline constexpr char routing[] = "Routing";
inline constexpr char presetBpm[] = "Preset BPM";
inline constexpr char midiBindings[] = "MIDI Bindings";
inline constexpr char metafields[] = "Metafields";
inline constexpr char exchangeSourceData[] = "ExchangeSourceData";

// Both cabinets use these two type texts.
inline constexpr char cabTypeInternal[] = "Cab1TypeInternal";
inline constexpr char cabTypeExternal[] = "Cab1TypeExternal";

// Session metadata.
inline constexpr char inputLevel[] = "InputLevel";
inline constexpr char tunerSensitivity[] = "TunerSensitivity";
inline constexpr char tunerMiniVisibility[] = "TunerMiniVisibility";
inline constexpr char metronomeStatus[] = "MetronomeStatus";
inline constexpr char metronomeSignature[] = "MetronomeSignature";
inline constexpr char metronomeLevel[] = "MetronomeLevel";
inline constexpr char metronomeMeterVisibility[] = "MetronomeMeterVisibility";
inline constexpr char guiScalingFactor[] = "GUIScalingFactor";
inline constexpr char routingLocked[] = "RoutingLocked";
inline constexpr char transposerAlgorithm[] = "TransposerAlgorithm";
inline constexpr char transposerShift[] = "TransposerShift";
inline constexpr char transposerSemitoneMode[] = "TransposerSemitoneMode";
inline constexpr char transposerPosition[] = "TransposerPosition";
inline constexpr char looperProjectFilePath[] = "LooperProjectFilePath";
inline constexpr char tempoLocked[] = "TempoLocked";
inline constexpr char activeView[] = "ActiveView";

// Members of the "Metafields" object.
inline constexpr char genre[] = "Genre";
inline constexpr char style[] = "Style";
inline constexpr char instrument[] = "Instrument";
inline constexpr char pickup[] = "Pickup";
inline constexpr char notes[] = "Notes";

// "Routing" values, in the order of the routing modes 0, 1, 2.
inline constexpr char routingMono[] = "MONO";
inline constexpr char routingMonoStereo[] = "MONO/STEREO";
inline constexpr char routingStereo[] = "STEREO";

// "ActiveView" values.
inline constexpr char viewStomps[] = "Stomps";
inline constexpr char viewAmp[] = "Amp";
inline constexpr char viewCab[] = "Cab";
inline constexpr char viewEffects[] = "Effects";

// The routing text of a mode 0..2; null outside.
constexpr const char* getRoutingName(int mode) noexcept
{
    constexpr const char* names[] = {routingMono, routingMonoStereo, routingStereo};
    return mode >= 0 && mode < 3 ? names[mode] : nullptr;
}
} // namespace Praxel::Text
