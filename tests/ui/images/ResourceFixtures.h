#pragma once

#include <string>

// Every test of this binary resolves the product's folders below one scratch
// root, set before anything resolves them (folders are fixed once per process).
// The image archives there are small fixtures written at start-up: each model
// archive holds a "Selector.png" (width 20 + model value, "Chorus" none),
// "Dual Delay" also a 30 x 10 "Background.png", and the product archive a
// 12 x 12 "KnobDefault.png" and an undecodable "Broken.png".
namespace UiTest
{
std::string resourceFixtureFolder();
int fixtureSelectorWidth(int model);
} // namespace UiTest
