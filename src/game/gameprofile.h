#pragma once

#include <QtGlobal>

namespace Launcher {

// What a game's runtime offers; tested against the needs of setting rows and choices.
enum GameFeature : quint32 {
    EngineHooks = 0x1,
    RenderSizeSwitch = 0x2,
    ResolutionSwitch = 0x4,
    HighFrameRate = 0x8,
    AntiAliasingAndFov = 0x10,
};

} // namespace Launcher
