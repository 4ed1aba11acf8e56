#pragma once

// Component properties through which widgets choose a variant of the
// look-and-feel's drawing.
namespace LookAndFeelProperties
{
// Present (any value): pill-shaped button corners.
inline constexpr const char* buttonsFullyRounded = "l&f_buttons_fully_rounded";
// Integer, 1 when absent; 0: the button body shows only while hovered.
inline constexpr const char* buttonsFillBackground = "l&f_buttons_fill_background";
// Integer font style flags of the button text, 0 when absent; 1 picks the bold face.
inline constexpr const char* buttonsFontStyle = "l&f_buttons_font_style";
// Boolean, false when absent: the progress bar's track is filled first.
inline constexpr const char* progressBarsFillBackground = "l&f_progress_bars_fill_background";
// Present: read-out buttons without pressed or hover shading; their text
// brightens under the mouse instead.
inline constexpr const char* buttonTransparent = "l&f_button_transparent";
// Double, 1 when absent: the zoom a view shows the widget at. Sizes the look
// caps at design size (a linear slider's thumb and track) grow by it.
inline constexpr const char* viewScale = "l&f_view_scale";
} // namespace LookAndFeelProperties
