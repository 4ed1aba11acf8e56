// Compiled only to make the precompiled JUCE headers that the targets above
// the signal-processing layers reuse.
