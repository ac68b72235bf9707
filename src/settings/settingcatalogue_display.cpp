/*
 * Appends the display settings to the catalogue, one statement per row. Each statement builds a
 * temporary Row, runs its setters and copies the result into the list before the temporary ends,
 * so no reference to a Row may be kept past its semicolon. The order of the statements is the
 * order of the rows, and the second row of a composite pair directly follows the first. Rows under
 * one heading repeat the same pair of group titles, so a changed title has to be changed in each
 * of them.
 */
#include "settings/settingcatalogue_p.h"

namespace Launcher::SettingCatalogue {

// Which display and how the game opens on it, its frame pacing and its own resolution and HUD.
// "display.fullscreen"/"display.fullscreenMode" and "display.width"/"display.height" are shown
// as composite rows, so the second of each pair carries no group.
void appendDisplayRows(QList<SettingDefinition> &catalogue)
{
    using enum SettingSection;
    using enum SettingType;

    // The quoted "Display" is the table the value is stored under, while the bare Display is the
    // section, an enumerator brought in by using enum; the two only happen to be spelled alike.
    // The row lists no choices, because the displays differ from one computer to the next.
    catalogue << row("display.monitor", "Display", "monitor", Display, Monitor, "Монитор", "Display")
                     .group("Монитор и окно", "Display and window")
                     .defaultText("")
                     .help("Монитор, на котором открывается окно игры (имя — как у SDL в игре). "
                           "Полноэкранный режим занимает этот монитор. Частота обновления — частота рабочего "
                           "стола монитора: игра её не меняет.",
                           "The display the game window opens on (named as the game's SDL names it). Full "
                           "screen covers that display. The refresh rate is the display's desktop rate: the "
                           "game does not change it.");
    // Stored as a plain switch although the player sees two named modes: false, the default, is
    // the window and true is full screen. The kind of full screen is a separate value, held by the
    // next row.
    catalogue
        << row("display.fullscreen", "Display", "fullscreen", Display, Switch, "Режим окна", "Window mode")
               .group("Монитор и окно", "Display and window")
               .defaultSwitch(false)
               .help("«В окне» или «Полноэкранный без рамки» (окно поверх рабочего стола, быстрый Alt+Tab). "
                     "F11 переключает режим во время игры. Эксклюзивного режима Vulkan в рантайме нет.",
                     "Windowed, or borderless full screen (a window over the desktop, quick Alt+Tab). F11 "
                     "toggles it while playing. The runtime has no Vulkan exclusive mode.");
    // Carries neither group nor help of its own, as the row above speaks for the pair. The first
    // text of each choice is the stored value and must stay as it is when labels are reworded; the
    // default has to match one of these values exactly.
    catalogue << row("display.fullscreenMode", "Display", "fullscreenMode", Display, Choice,
                     "Тип полноэкранного режима", "Full screen type")
                     .defaultText("borderless")
                     .choices({
                         {"borderless", "Без рамки", "Borderless"},
                         {"exclusive", "Эксклюзивный", "Exclusive"},
                     });
    // The arguments are default, lowest, highest and step: 1280 to start with, anything from 640
    // to 7680, one pixel at a time. There is no separate default setter, since slider sets it too.
    catalogue << row("display.width", "Display", "width", Display, Slider, "Ширина окна", "Window width")
                     .slider(1280, 640, 7680, 1);
    // The default and both limits pair with those of the width at 16:9: 1280 by 720, 640 by 360
    // and 7680 by 4320. The two values are stored apart, so other shapes between the limits are
    // possible.
    catalogue << row("display.height", "Display", "height", Display, Slider, "Высота окна", "Window height")
                     .slider(720, 360, 4320, 1);
    // The stored values name Vulkan present modes, while the labels speak of vertical sync, so a
    // label is no guide to the value: "On" is fifo, and both kinds of "Off" differ in whether a
    // frame may tear. The default, mailbox, is the last choice in the list, not the first.
    catalogue << row("display.presentMode", "Display", "presentMode", Display, Choice,
                     "Вертикальная синхронизация", "Vertical sync")
                     .group("Синхронизация и кадры", "Sync and frame rate")
                     .defaultText("mailbox")
                     .choices({
                         {"fifo", "Вкл.", "On"},
                         {"immediate", "Выкл.", "Off"},
                         {"mailbox", "Выкл., без разрывов (Mailbox)", "Off, without tearing (Mailbox)"},
                     })
                     .help("«Вкл.» (FIFO) — без разрывов, не выше частоты монитора. «Выкл.» (IMMEDIATE) — "
                           "кадр сразу, возможны разрывы. «Выкл., без разрывов» (MAILBOX) — новейший кадр на "
                           "каждом обновлении. Ограничение FPS работает в любом режиме.",
                           "On (FIFO): no tearing, at most the display's refresh rate. Off (IMMEDIATE): "
                           "frames at once, tearing possible. Off without tearing (MAILBOX): the newest "
                           "frame at each refresh. The FPS limit works in every mode.");
    // The values are text, numbers included, because "console" and "unlimited" share the key with
    // them; hence defaultText("60") and not a number. "console" and "60" are different choices
    // despite the similar labels: the first follows the console's vblank, the second is a limit in
    // real time. Choices above 60, and "unlimited", carry HighFrameRate in their fifth field, so
    // the fourth has to be written out as 0. acceptsNumber marks that a number missing from the
    // list, such as 75, may be given.
    catalogue << row("display.frameRateLimit", "Display", "frameRateLimit", Display, Choice,
                     "Ограничение FPS", "Frame rate limit")
                     .group("Синхронизация и кадры", "Sync and frame rate")
                     .defaultText("60")
                     .choices({
                         {"console", "60 (кадр по vblank PS4)", "60 (PS4 vblank)"},
                         {"30", "30", "30"},
                         {"40", "40", "40"},
                         {"50", "50", "50"},
                         {"60", "60", "60"},
                         {"90", "90", "90", 0, HighFrameRate},
                         {"120", "120", "120", 0, HighFrameRate},
                         {"144", "144", "144", 0, HighFrameRate},
                         {"165", "165", "165", 0, HighFrameRate},
                         {"240", "240", "240", 0, HighFrameRate},
                         {"unlimited", "Без ограничения", "Unlimited", 0, HighFrameRate},
                     })
                     .acceptsNumber()
                     .help("«60 (кадр по vblank PS4)» — как на консоли. Число или «Без ограничения» — кадр "
                           "показывается сразу, как готов, не чаще заданного (часы игры — реальное время). "
                           "Ограничение 30 к/с самой игры действует.",
                           "60 (PS4 vblank): as the console. A number or Unlimited: a frame is shown as soon "
                           "as it is ready, at most that many a second (the game's clock is real time). The "
                           "game's own 30 fps lock still applies.");
    // On by default, unlike the full screen switch.
    catalogue
        << row("display.showFps", "Display", "showFps", Display, Switch, "Счётчик FPS", "FPS counter")
               .group("Синхронизация и кадры", "Sync and frame rate")
               .defaultSwitch(true)
               .help("Кадры в секунду и время кадра в левом верхнем углу. F10 переключает его во время игры.",
                     "Frames per second and the frame time in the top left corner. F10 switches it while "
                     "playing.");
    // A size is stored as width, a plain letter x and height, as in "1920x1080"; the
    // multiplication sign belongs to the labels only. The list is ordered by shape and then by
    // size within each shape. The shape in a label is the customary name and not always exact:
    // 2560 by 1080 is about 2.37 to 1, while 21:9 is about 2.33. acceptsSize marks that sizes
    // outside the list may be given as well. This is the picture the game draws, separate from the
    // window's width and height above.
    catalogue
        << row("display.resolution", "Display", "resolution", Display, Choice, "Разрешение", "Resolution")
               .group("Разрешение и интерфейс", "Resolution and HUD")
               .defaultText("auto")
               .choices({
                   {"auto", "Автоматически (окно / монитор)", "Automatic (the window / the display)"},
                   {"1280x720", "1280 × 720 (16:9)", "1280 × 720 (16:9)"},
                   {"1600x900", "1600 × 900 (16:9)", "1600 × 900 (16:9)"},
                   {"1920x1080", "1920 × 1080 (16:9)", "1920 × 1080 (16:9)"},
                   {"2560x1440", "2560 × 1440 (16:9)", "2560 × 1440 (16:9)"},
                   {"3840x2160", "3840 × 2160 (16:9)", "3840 × 2160 (16:9)"},
                   {"1280x800", "1280 × 800 (16:10)", "1280 × 800 (16:10)"},
                   {"1680x1050", "1680 × 1050 (16:10)", "1680 × 1050 (16:10)"},
                   {"1920x1200", "1920 × 1200 (16:10)", "1920 × 1200 (16:10)"},
                   {"2560x1600", "2560 × 1600 (16:10)", "2560 × 1600 (16:10)"},
                   {"2560x1080", "2560 × 1080 (21:9)", "2560 × 1080 (21:9)"},
                   {"3440x1440", "3440 × 1440 (21:9)", "3440 × 1440 (21:9)"},
                   {"3840x1600", "3840 × 1600 (21:9)", "3840 × 1600 (21:9)"},
                   {"3840x1080", "3840 × 1080 (32:9)", "3840 × 1080 (32:9)"},
                   {"5120x1440", "5120 × 1440 (32:9)", "5120 × 1440 (32:9)"},
                   {"800x600", "800 × 600 (4:3)", "800 × 600 (4:3)"},
                   {"1024x768", "1024 × 768 (4:3)", "1024 × 768 (4:3)"},
                   {"1440x1080", "1440 × 1080 (4:3)", "1440 × 1080 (4:3)"},
                   {"1600x1200", "1600 × 1200 (4:3)", "1600 × 1200 (4:3)"},
               })
               .gameNeeds(ResolutionSwitch)
               .acceptsSize()
               .help("Собственное разрешение игры: картинка и интерфейс рисуются в этом размере. "
                     "«Автоматически» — размер окна, а в полноэкранном режиме — монитора. Вступает в силу "
                     "при следующем запуске.",
                     "The game's own resolution: its picture and HUD are drawn at this size. Automatic: the "
                     "window's size, or the display's in full screen. Takes effect at the next start.");
    // Has the same game requirement as the resolution, but no acceptsNumber or acceptsSize, so the
    // listed shapes are all it offers. The shapes are those named in the resolution labels, in the
    // same order; one added there would need its entry here too.
    catalogue << row("display.aspectRatio", "Display", "aspectRatio", Display, Choice, "Соотношение сторон",
                     "Aspect ratio")
                     .group("Разрешение и интерфейс", "Resolution and HUD")
                     .defaultText("auto")
                     .choices({
                         {"auto", "Автоматически (по разрешению)", "Automatic (as the resolution)"},
                         {"16:9", "16:9", "16:9"},
                         {"16:10", "16:10", "16:10"},
                         {"21:9", "21:9", "21:9"},
                         {"32:9", "32:9", "32:9"},
                         {"4:3", "4:3", "4:3"},
                     })
                     .gameNeeds(ResolutionSwitch)
                     .help("Форма картинки. Шире — по бокам видно больше (Hor+); ничего не растягивается. Со "
                           "следующего запуска.",
                           "The picture's shape. Wider shows more at the sides (Hor+); nothing is stretched. "
                           "From the next start.");
    // The default is also the upper limit, so the slider can only draw the HUD inwards, down to 85
    // percent in steps of one. This row and the next ask the game for RenderSizeSwitch, not for
    // the ResolutionSwitch of the two rows above.
    catalogue << row("display.hudSafeArea", "Display", "hudSafeArea", Display, Slider, "Безопасная зона HUD",
                     "HUD safe area")
                     .group("Разрешение и интерфейс", "Resolution and HUD")
                     .slider(100, 85, 100, 1, "%")
                     .gameNeeds(RenderSizeSwitch)
                     .help("Насколько интерфейс отступает от краёв картинки, как «Область отображения» PS4: "
                           "100 % — у самых краёв.",
                           "How far the HUD keeps from the picture's edges, as the PS4's Display Area: 100 % "
                           "at the edges.");
    // "21:9" and "16:9" are spelled as in the aspect ratio row but mean a centred part of the
    // picture, not its shape. On a 3440 by 1440 picture a 16:9 centre is 2560 wide (1440 × 16 /
    // 9), which leaves 440 at each side; on a 16:9 picture it is the same as the whole.
    catalogue << row("display.hudArea", "Display", "hudArea", Display, Choice, "Область HUD", "HUD area")
                     .group("Разрешение и интерфейс", "Resolution and HUD")
                     .defaultText("full")
                     .choices({
                         {"full", "Вся картинка", "Whole picture"},
                         {"21:9", "Центр 21:9", "Centre 21:9"},
                         {"16:9", "Центр 16:9", "Centre 16:9"},
                     })
                     .gameNeeds(RenderSizeSwitch)
                     .help("На широкой картинке (21:9, 32:9): интерфейс у краёв или в центральной части.",
                           "On a wide picture (21:9, 32:9): the HUD at the edges or in the centre part.");
}

} // namespace Launcher::SettingCatalogue
