#pragma once

#include <cstdint>

// The palette's colours as plain 0xAARRGGBB numbers, without JUCE, for the
// artwork tool that draws the product's pictures at build time and may not
// link the user interface. Theme's accessors give the same colours.
namespace ThemePalette
{
constexpr std::uint32_t accent = 0xffdb2727;           // 219, 39, 39
constexpr std::uint32_t grey = 0xff959595;             // 149, 149, 149
constexpr std::uint32_t background = 0xff030303;       // black brightened by 0.015
constexpr std::uint32_t black = 0xff000000;
constexpr std::uint32_t surface = 0xff090909;          // background brightened by 0.025
constexpr std::uint32_t popupBackground = 0xff1e1e1e;  // surface brightened by 0.0975
constexpr std::uint32_t text = 0xffe0e0e0;
constexpr std::uint32_t dimmedText = 0xffb3b3b3;       // text darkened by 0.25
constexpr std::uint32_t widgetBackground = 0xff191919; // background brightened by 0.1
constexpr std::uint32_t raisedSurface = 0xff353535;    // background brightened by 0.25
} // namespace ThemePalette
