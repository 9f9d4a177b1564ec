/// @file The piece types that belong to an island's weather theme.
#pragma once

/// Factory type of theme 0..3 (wind, rain, thunder, sun); 0 for another index.
int getThemeFactoryType(int themeIndex);
/// Vortex and battery types of the theme modulo 3 (wind, rain, thunder); 0 for a
/// negative index.
int getThemeVortexType(int themeIndex);
int getThemeBatteryType(int themeIndex);
