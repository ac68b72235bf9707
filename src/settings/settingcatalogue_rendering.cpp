/*
 * Appends the rows for render scale, upscaling, frame generation, image quality and the shader
 * cache to the caller's list. The scaling rows form a small dependency tree: the upscaler's "off"
 * value decides whether the render scale or the upscaler's own rows apply, and frame generation in
 * turn governs its multiplier. Conditions come in two forms, a bare id for a switch that is on and
 * id=value for a particular choice. Demands on the game go through gameNeeds, while demands on the
 * machine go through needs for a whole row or a fourth field for a single choice.
 */
#include "settings/settingcatalogue_p.h"

namespace Launcher::SettingCatalogue {

// Render scale, upscalers, texture and shadow quality, and the game's shader cache. Several keys
// differ from the last part of the id (the game's files name them so).
void appendRenderingRows(QList<SettingDefinition> &catalogue)
{
    using enum SettingSection;
    using enum SettingType;

    // Applies only with the upscaler off, the exact opposite of the condition on the upscaling
    // rows, so two settings never compete for the scene's size. The percentages are stored as text
    // without the sign, for example "67", because "auto" has to fit in the same key.
    catalogue << row("graphics.renderScale", "Graphics", "renderScale", Rendering, Choice,
                     "Масштаб рендеринга", "Render scale")
                     .group("Масштабирование", "Upscaling")
                     .defaultText("auto")
                     .choices({
                         {"auto", "Автоматически (до 1080 строк)", "Automatic (up to 1080 lines)"},
                         {"50", "50 %", "50 %"},
                         {"60", "60 %", "60 %"},
                         {"67", "67 %", "67 %"},
                         {"75", "75 %", "75 %"},
                         {"85", "85 %", "85 %"},
                         {"100", "100 % (родное)", "100 % (native)"},
                     })
                     .gameNeeds(RenderSizeSwitch)
                     .activeWhen("upscaling.upscaler=off")
                     .help("Разрешение 3D-сцены относительно разрешения игры; интерфейс рисуется поверх "
                           "чётким. С апскейлером сцену задаёт его качество.",
                           "The 3D scene's resolution against the game's; the HUD is drawn sharp on top. "
                           "With an upscaler its quality sets the scene instead.");
    // Four other rows test this one for "off": render scale, quality, sharpness and frame
    // generation. Renaming that value means changing all four conditions. "off" carries no
    // capability, so one choice remains that asks nothing of the hardware, while the other two
    // each name their own.
    catalogue << row("upscaling.upscaler", "Graphics", "upscaler", Rendering, Choice,
                     "Технология масштабирования", "Upscaling technology")
                     .group("Масштабирование", "Upscaling")
                     .defaultText("off")
                     .choices({
                         {"off", "Выключено (масштаб рендеринга)", "Off (Render scale)"},
                         {"dlss", "NVIDIA DLSS", "NVIDIA DLSS", Dlss},
                         {"fsr", "AMD FSR 3.1", "AMD FSR 3.1", FidelityFx},
                     })
                     .gameNeeds(RenderSizeSwitch)
                     .help("Игра рендерит сцену в пониженном разрешении, апскейлер восстанавливает картинку. "
                           "DLSS нужна GeForce RTX; FSR 3.1 работает на любой видеокарте.",
                           "The game renders the scene at a lower resolution and the upscaler rebuilds the "
                           "picture. DLSS needs a GeForce RTX; FSR 3.1 runs on any GPU.");
    // The percentages apply to each side of the picture: for 3840x2160, "performance" renders
    // 1920x1080, a quarter of the pixels, and "quality" about 2560x1440. "native" keeps the full
    // size and uses the upscaler for anti-aliasing only.
    catalogue << row("upscaling.quality", "Graphics", "upscaleQuality", Rendering, Choice,
                     "Качество масштабирования", "Upscaling quality")
                     .group("Масштабирование", "Upscaling")
                     .defaultText("quality")
                     .choices({
                         {"native", "Нативное сглаживание (DLAA / FSR native)",
                          "Native AA (DLAA / FSR native)"},
                         {"quality", "Качество (67 %)", "Quality (67 %)"},
                         {"balanced", "Баланс (59 %)", "Balanced (59 %)"},
                         {"performance", "Производительность (50 %)", "Performance (50 %)"},
                         {"ultra", "Ультрапроизводительность (33 %)", "Ultra Performance (33 %)"},
                     })
                     .gameNeeds(RenderSizeSwitch)
                     .inactiveWhen("upscaling.upscaler=off");
    // From 0 to 100 in steps of 5 gives 21 positions, with the default of 50 in the middle. Zero
    // is a valid value that means no sharpening, so no separate switch is needed.
    catalogue << row("upscaling.sharpness", "Graphics", "upscaleSharpness", Rendering, Slider,
                     "Резкость изображения", "Image sharpness")
                     .group("Масштабирование", "Upscaling")
                     .slider(50, 0, 100, 5, "%")
                     .gameNeeds(RenderSizeSwitch)
                     .inactiveWhen("upscaling.upscaler=off")
                     .help("Контрастно-адаптивная резкость (AMD RCAS) после масштабирования. 0 — без неё.",
                           "Contrast-adaptive sharpening (AMD RCAS) of the upscaled picture. 0: none.");
    // The values look like those of the upscaler, but "dlss" asks for DlssFrameGeneration here and
    // not Dlss, since a card can support DLSS upscaling without its frame generation. The
    // condition only asks that some upscaler is on; it does not tie the kind of frame generation
    // to the kind of upscaler.
    catalogue << row("upscaling.frameGeneration", "Graphics", "frameGeneration", Rendering, Choice,
                     "Генерация кадров", "Frame generation")
                     .group("Масштабирование", "Upscaling")
                     .defaultText("off")
                     .choices({
                         {"off", "Выключено", "Off"},
                         {"fsr", "AMD FSR Frame Generation", "AMD FSR Frame Generation", FidelityFx},
                         {"dlss", "NVIDIA DLSS Frame Generation", "NVIDIA DLSS Frame Generation",
                          DlssFrameGeneration},
                     })
                     .gameNeeds(RenderSizeSwitch)
                     .inactiveWhen("upscaling.upscaler=off")
                     .help("Между кадрами игры показываются сгенерированные: плавнее, ввод примерно на кадр "
                           "позже. Нужен апскейлер.",
                           "Generated frames between the game's: smoother, input about one frame later. "
                           "Needs an upscaler.");
    // The multiplier counts shown frames per rendered frame: at 60 rendered, x2 shows up to 120
    // and x4 up to 240. It is a choice, so the default is the text "2" and not a number. The
    // capability is set on the whole row, so it covers x2 as well.
    catalogue << row("upscaling.frameGenMultiplier", "Graphics", "frameGenMultiplier", Rendering, Choice,
                     "Множитель генерации", "Frame generation multiplier")
                     .group("Масштабирование", "Upscaling")
                     .defaultText("2")
                     .choices({
                         {"2", "×2", "x2"},
                         {"3", "×3 (DLSS, RTX 50)", "x3 (DLSS, RTX 50)"},
                         {"4", "×4 (DLSS, RTX 50)", "x4 (DLSS, RTX 50)"},
                     })
                     .gameNeeds(RenderSizeSwitch)
                     .needs(DlssFrameGeneration)
                     .inactiveWhen("upscaling.frameGeneration=off");
    // A switch has no choice list to carry a capability, so the NVIDIA requirement is placed on
    // the row. There is no condition on the upscaler or on frame generation: low latency is useful
    // without either.
    catalogue
        << row("upscaling.reflex", "Graphics", "reflex", Rendering, Switch, "NVIDIA Reflex", "NVIDIA Reflex")
               .group("Масштабирование", "Upscaling")
               .defaultSwitch(true)
               .gameNeeds(RenderSizeSwitch)
               .needs(NvidiaGpu)
               .help("Режим низкой задержки NVIDIA: игра начинает кадр к моменту, когда GPU освобождается.",
                     "NVIDIA low latency: the game starts each frame just in time for the GPU.");
    // The filtering is done by the runtime's GPU backend and not by changes to the game, which is
    // why no gameNeeds is set. "game" leaves the game's own level alone, which is not the same as
    // "4", since the game uses 4x only for most textures.
    catalogue << row("graphics.anisotropy", "Graphics", "anisotropy", Rendering, Choice,
                     "Анизотропная фильтрация", "Anisotropic filtering")
                     .group("Качество", "Quality")
                     .defaultText("game")
                     .choices({
                         {"game", "Как в игре (в основном 4x)", "As in the game (mostly 4x)"},
                         {"2", "2x", "2x"},
                         {"4", "4x", "4x"},
                         {"8", "8x", "8x"},
                         {"16", "16x", "16x"},
                     })
                     .help(
                         "Чёткость текстур под углом. Меняются только текстуры, которые игра сама фильтрует "
                         "анизотропно (делает графический бэкенд рантайма — работает в обеих играх).",
                         "Sharpness of textures seen at an angle. Only the textures the game filters "
                         "anisotropically change (done by the runtime's GPU backend: works in both games).");
    // "game" and "t2x" differ under load: the first lets the game drop to FXAA when it is slow,
    // the second names SMAA T2x alone. The feature asked for is also one of the two needed by
    // graphics.fov.
    catalogue << row("graphics.antiAliasing", "Graphics", "antiAliasing", Rendering, Choice, "Сглаживание",
                     "Anti-aliasing")
                     .group("Качество", "Quality")
                     .defaultText("game")
                     .choices({
                         {"game", "Как в игре (SMAA T2x, при нагрузке FXAA)",
                          "As in the game (SMAA T2x, FXAA when slow)"},
                         {"t2x", "SMAA T2x", "SMAA T2x"},
                         {"fxaa", "FXAA", "FXAA"},
                         {"off", "Выключено", "Off"},
                     })
                     .gameNeeds(AntiAliasingAndFov);
    // The list runs from the smallest map to the largest, so the default sits in the middle; it is
    // found by its value "original", not by being first. The sizes appear in labels only.
    catalogue << row("graphics.shadowQuality", "Graphics", "shadowQuality", Rendering, Choice,
                     "Качество теней", "Shadow quality")
                     .group("Качество", "Quality")
                     .defaultText("original")
                     .choices({
                         {"low", "Низкое (1024)", "Low (1024)"},
                         {"original", "Исходное (2048)", "Original (2048)"},
                         {"high", "Высокое (4096)", "High (4096)"},
                     })
                     .gameNeeds(EngineHooks)
                     .help("Размер теневых карт солнца и дождя. Со следующего запуска.",
                           "Shadow map sizes of the sun and the rain. From the next start.");
    // Here "high" is the game's own level, unlike shadow quality, where "high" goes beyond the
    // original. The other two choices can therefore only reduce texture detail.
    catalogue << row("graphics.textureQuality", "Graphics", "textureQuality", Rendering, Choice,
                     "Качество текстур", "Texture quality")
                     .group("Качество", "Quality")
                     .defaultText("high")
                     .choices({
                         {"low", "Низкое (текстуры города в половинном размере)",
                          "Low (half-size city textures)"},
                         {"medium", "Среднее (полный размер на 2 ближайших кварталах)",
                          "Medium (full size on 2 nearest blocks)"},
                         {"high", "Высокое (как в игре, 4 квартала)", "High (as in the game, 4 blocks)"},
                     })
                     .gameNeeds(EngineHooks)
                     .help("Полноразмерные текстуры города на ближайших кварталах. Со следующего запуска.",
                           "Full-size city textures on the nearest blocks. From the next start.");
    // Works from pipelines recorded in earlier runs, so the very first start has nothing to
    // prepare this way. None of the shader cache rows sets gameNeeds.
    catalogue << row("shaders.precompile", "ShaderCache", "precompile", Rendering, Switch,
                     "Готовить шейдеры при запуске", "Prepare shaders at start")
                     .group("Кэш шейдеров", "Shader cache")
                     .defaultSwitch(true)
                     .help("Конвейеры из прошлых запусков компилируются до начала игры, чтобы не "
                           "останавливать её потом.",
                           "Pipelines met in earlier runs are compiled before the game starts, so that they "
                           "do not stop it later.");
    // A bare id as the condition means that the switch is on; without preparation there is no
    // progress to show.
    catalogue << row("shaders.showProgress", "ShaderCache", "showProgress", Rendering, Switch,
                     "Показывать прогресс подготовки", "Show the preparation's progress")
                     .group("Кэш шейдеров", "Shader cache")
                     .defaultSwitch(true)
                     .activeWhen("shaders.precompile");
    // Takes its shaders from the game's files and not from earlier runs, so it can help before the
    // first start too. That is why it does not depend on shaders.precompile.
    catalogue << row("shaders.predictAll", "ShaderCache", "predictAll", Rendering, Switch,
                     "Компилировать все шейдеры игры до запуска",
                     "Compile all the game's shaders before it starts")
                     .group("Кэш шейдеров", "Shader cache")
                     .defaultSwitch(true)
                     .help("Перед игрой окно консоли компилирует шейдеры, найденные в файлах игры (один раз "
                           "— несколько минут).",
                           "Before the game a console window compiles the shaders found in the game's files "
                           "(a few minutes once).");
    // The number is in MiB, as the key's name says: the default of 2048 is 2 GiB and the maximum
    // of 8192 is 8 GiB. A full cache does not replace old entries, so too small a limit leaves
    // later shaders uncached.
    catalogue << row("shaders.maxSize", "ShaderCache", "maxSizeMiB", Rendering, Slider,
                     "Размер кэша шейдеров", "Shader cache size")
                     .group("Кэш шейдеров", "Shader cache")
                     .slider(2048, 256, 8192, 256, "MiB")
                     .help("Файл кэша растёт до этого размера; дальше новое не добавляется.",
                           "The cache file grows up to this size; past it nothing more is added.");
    // Zero means that the number is chosen automatically, not that no threads run; it is both the
    // minimum and the default. The unit is left out, so the empty default of slider() applies.
    catalogue << row("shaders.threads", "ShaderCache", "precompileThreads", Rendering, Slider,
                     "Потоков подготовки (0 = автоматически)", "Preparation threads (0 = automatic)")
                     .group("Кэш шейдеров", "Shader cache")
                     .slider(0, 0, 12, 1);
}

} // namespace Launcher::SettingCatalogue
