/*
 * Appends the settings rows for visual effects and for the game's own language and confirm button
 * to the caller's list. Each statement builds one row from an id, a table and key, a type and two
 * labels, chains on the details, and appends it, so statement order is list order. Nothing is read
 * or applied here: the rows only describe what may be stored. Rows refer to one another by id
 * inside condition strings, which the compiler cannot check, so a renamed id has to be followed by
 * hand.
 */
#include "settings/settingcatalogue_p.h"

namespace Launcher::SettingCatalogue {

// Post-processing, particles, camera, and the game's own language and input settings, which live
// in three different tables.
void appendEffectsAndGameRows(QList<SettingDefinition> &catalogue)
{
    using enum SettingSection;
    using enum SettingType;

    // The setters return a reference to the temporary that row() made, which lives until the end
    // of the statement, so a chain must end in the append and not be kept by reference. The list
    // stores the SettingDefinition part alone; nothing is lost, because Row adds no data of its
    // own.
    catalogue << row("graphics.motionBlur", "Graphics", "motionBlur", Effects, Switch, "Размытие в движении",
                     "Motion blur")
                     .group("Постобработка", "Post-processing")
                     .defaultSwitch(true)
                     .gameNeeds(EngineHooks)
                     .help("Собственное размытие игры при быстром движении камеры и объектов.",
                           "The game's own blur of fast camera and object movement.");
    // The slider arguments are default, minimum, maximum and step: 10 to 100 by 10 gives ten
    // positions. Zero is out of range, so blur is turned off by the switch named in the condition.
    catalogue << row("graphics.motionBlurStrength", "Graphics", "motionBlurStrength", Effects, Slider,
                     "Сила размытия", "Motion blur strength")
                     .group("Постобработка", "Post-processing")
                     .slider(100, 10, 100, 10, "%")
                     .gameNeeds(EngineHooks)
                     .activeWhen("graphics.motionBlur");
    // The default is given as the stored value of a choice, not its label or position, so both
    // strings must change together.
    catalogue
        << row("graphics.reflectionQuality", "Graphics", "reflectionQuality", Effects, Choice,
               "Качество отражений", "Reflection quality")
               .group("Постобработка", "Post-processing")
               .defaultText("original")
               .choices({
                   {"original", "Исходное", "Original"},
                   {"low", "Низкое (без экранных отражений)", "Low (no screen-space reflections)"},
               })
               .gameNeeds(EngineHooks)
               .help("«Низкое» — без экранных отражений в мокрой дороге и лужах (около 0,4 мс GPU на кадр).",
                     "Low: without the screen-space reflections in wet roads and puddles (about 0.4 ms of "
                     "GPU a frame).");
    // The percentages stand only in the labels; what is stored is the word, for example "medium"
    // for 65 %.
    catalogue << row("graphics.smokeQuality", "Graphics", "smokeQuality", Effects, Choice, "Качество дыма",
                     "Smoke quality")
                     .group("Частицы и погода", "Particles and weather")
                     .defaultText("high")
                     .choices({
                         {"high", "Высокое (оригинал)", "High (original)"},
                         {"medium", "Среднее (65 %)", "Medium (65 %)"},
                         {"low", "Низкое (35 %)", "Low (35 %)"},
                         {"verylow", "Очень низкое (20 %)", "Very low (20 %)"},
                     })
                     .gameNeeds(EngineHooks)
                     .help("Сколько частиц создают эмиттеры дыма игры. Огонь, искры и логика способностей не "
                           "меняются.",
                           "How many particles the game's smoke emitters spawn. Fire, sparks and the powers' "
                           "logic do not change.");
    catalogue << row("graphics.particleResolution", "Graphics", "particleResolution", Effects, Choice,
                     "Разрешение огня и дыма", "Fire and smoke resolution")
                     .group("Частицы и погода", "Particles and weather")
                     .defaultText("auto")
                     .choices({
                         {"auto", "Авто (как в игре)", "Auto (as the game)"},
                         {"full", "Полное", "Full"},
                         {"half", "Половина", "Half"},
                         {"quarter", "Четверть", "Quarter"},
                     })
                     .gameNeeds(EngineHooks);
    // "off" removes the shelter from rain, not the rain itself, hence the longer label.
    catalogue << row("graphics.rainShadows", "Graphics", "rainShadows", Effects, Choice, "Тени дождя",
                     "Rain shadows")
                     .group("Частицы и погода", "Particles and weather")
                     .defaultText("original")
                     .choices({
                         {"original", "Исходные", "Original"},
                         {"off", "Выключены (ничто не укрыто от дождя)",
                          "Off (nothing covered from the rain)"},
                     })
                     .gameNeeds(EngineHooks);
    // 100 is the game's own view, four steps of 5 above the minimum of 80; 130 is the tenth step.
    // The two features are joined with | because gameNeeds takes a single mask.
    catalogue << row("graphics.fov", "Graphics", "fov", Effects, Slider, "Поле зрения", "Field of view")
                     .group("Камера", "Camera")
                     .slider(100, 80, 130, 5, "%")
                     .gameNeeds(RenderSizeSwitch | AntiAliasingAndFov)
                     .help(
                         "Поле зрения камеры игрока относительно собственного. В кат-сценах — своё.",
                         "The player camera's field of view against the game's own. Cut-scenes keep theirs.");
    // The id and the storage place differ: game.language is kept as key "system" in table
    // "Language". Conditions use the id, the settings file the table and key.
    catalogue << row("game.language", "Language", "system", Game, Choice, "Язык игры", "Game language")
                     .defaultText("en-US")
                     .choices({
                         {"ru-RU", "Русский", "Russian"},
                         {"en-US", "English", "English"},
                     })
                     .help("Системный язык эмулируемой PS4: текст и озвучка игры. Не зависит от языка "
                           "лаунчера. Со следующего запуска.",
                           "The emulated PS4's system language: the game's text and voices. Independent of "
                           "the launcher's language. From the next start.");
    catalogue << row("game.enterButton", "System", "enterButton", Game, Choice, "Кнопка подтверждения",
                     "Confirm button")
                     .defaultText("cross")
                     .choices({
                         {"cross", "Крест", "Cross"},
                         {"circle", "Круг", "Circle"},
                     });
    // Separate from game.language, with short codes instead of "en-US", and "auto" to follow the
    // game. Both languages appear under their own names whichever label language is used.
    catalogue << row("interface.language", "Interface", "language", Game, Choice, "Язык меню ПК в игре",
                     "In-game PC menu language")
                     .defaultText("auto")
                     .choices({
                         {"auto", "Как в игре", "As the game"},
                         {"ru", "Русский", "Русский"},
                         {"en", "English", "English"},
                     });
}

} // namespace Launcher::SettingCatalogue
