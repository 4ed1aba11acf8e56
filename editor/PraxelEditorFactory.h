#pragma once

// Makes the product's processor open PraxelAudioApplicationEditor; the
// deliverables call it before they create their processor. Calling it again
// changes nothing.
void installPraxelEditorFactory();
