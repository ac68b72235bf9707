/*
 * Appends one row for each environment variable that switches an experimental path of the game
 * port. Most rows come from experiment(), which takes the variable, its group, the text that means
 * on, the text that means off, and the labels and help in Russian and English. The command
 * processor mode has three values instead of two, so it is built with row() and a choice list.
 * Dependent rows name their parent as "experiments." plus the variable, so renaming a variable
 * also means changing the conditions that mention it.
 */
#include "settings/settingcatalogue_p.h"

namespace Launcher::SettingCatalogue {

// Environment switches of the game port. Their defaults are not stored here: they follow the
// launch environment of the current launch profile.
void appendExperimentRows(QList<SettingDefinition> &catalogue)
{
    using enum SettingSection;
    using enum SettingType;

    // The first three pairs are shared by several rows, so a heading is worded once and cannot
    // drift apart between them.
    const QString threadsRu = QStringLiteral("Обработчик команд и потоки");
    const QString threadsEn = QStringLiteral("Command processor and threads");
    const QString pipelinesRu = QStringLiteral("Конвейеры и память");
    const QString pipelinesEn = QStringLiteral("Pipelines and memory");
    const QString queuesRu = QStringLiteral("Очереди GPU и ровность кадров (compute)");
    const QString queuesEn = QStringLiteral("GPU queues and frame pacing (compute)");
    const QString diagnosticsRu = QStringLiteral("Диагностика");
    const QString diagnosticsEn = QStringLiteral("Diagnostics");

    // "parallel" is what the game uses when the variable is unset, while play.cmd uses "native".
    // Leaving the variable out is therefore not the same as choosing native, and the value has to
    // be written out to get it.
    catalogue << row("experiments.CDPC_CP_MODE", "Experiments", "CDPC_CP_MODE", Experiments, Choice,
                     "Режим обработчика команд", "Command processor mode")
                     .group(threadsRu, threadsEn)
                     .experimentChoice("parallel")
                     .choices({
                         {"native", "Нативный (play.cmd)", "Native (play.cmd)"},
                         {"parallel", "Параллельный", "Parallel"},
                         {"legacy", "Прежний (один поток)", "Legacy (one thread)"},
                     })
                     .help("Как обрабатываются команды игры для видеокарты. «Нативный» — собственный "
                           "обработчик (play.cmd); остальные — старые пути, медленнее.",
                           "How the game's GPU commands are processed. Native: the runtime's own "
                           "processor (play.cmd); the others are older, slower paths.");
    // The two texts after the group are the on value and then the off value. All nine parameters
    // are strings, so swapping these two would still compile and would invert the switch.
    catalogue << experiment("CDPC_P53_FRONTEND_THREAD", threadsRu, threadsEn, "1", "0",
                            "Отдельный поток подготовки", "Frontend thread",
                            "Подготовка отрисовки идёт в отдельном потоке. Включено в play.cmd.",
                            "Draw preparation runs on a thread of its own. On in play.cmd.");
    // Parent of the batched recording row below, whose condition contains this variable's name.
    catalogue << experiment(
        "CDPC_VK_EMIT_THREAD", threadsRu, threadsEn, "1", "0", "Второй поток записи Vulkan",
        "Second Vulkan recording thread",
        "Команды Vulkan передаются драйверу в отдельном потоке. Включено в play.cmd.",
        "Vulkan commands are passed to the driver on a thread of their own. On in play.cmd.");
    // Batching changes how the recording thread publishes its commands, so it has a meaning only
    // while that thread exists.
    catalogue << experiment("CDPC_VK_EMIT_BATCH", threadsRu, threadsEn, "1", "0", "Пакетная запись",
                            "Batched recording",
                            "Поток записи публикует команды один раз на запись. Включено в play.cmd.",
                            "The recording thread publishes its commands once per record. On in play.cmd.")
                     .activeWhen("experiments.CDPC_VK_EMIT_THREAD");
    // The on value is a threshold, not a flag: 256 is the number of commands at which a batch goes
    // to an idle GPU. The help text repeats the number, so change both together.
    catalogue << experiment("CDPC_R11_EARLY_SUBMIT", threadsRu, threadsEn, "256", "0",
                            "Ранняя отправка батчей (R11)", "Early batch submission (R11)",
                            "Батч уходит на видеокарту при 256 командах, если она простаивает. Включено в "
                            "play.cmd Cindral.",
                            "A batch goes to an idle GPU at 256 commands. On in Cindral's play.cmd.")
                     .gameNeeds(EngineHooks);
    // The on value is the word "native", though off is still "0"; writing "1" here would send the
    // game a different text.
    catalogue << experiment(
                     "CDPC_NATIVE_GBUFFER", threadsRu, threadsEn, "native", "0",
                     "Нативная отрисовка G-буфера", "Native G-buffer draws",
                     "Отрисовки G-буфера готовятся из данных движка. Включено в play.cmd Cindral.",
                     "The G-buffer's draws prepared from the engine's own data. On in Cindral's play.cmd.")
                     .gameNeeds(EngineHooks);
    catalogue << experiment(
        "CDPC_ASYNC_PIPELINES", pipelinesRu, pipelinesEn, "1", "0", "Сборка конвейеров в фоне",
        "Background pipeline builds",
        "Новые конвейеры собираются в фоне, не останавливая кадр. Включено в play.cmd.",
        "New pipelines are built in the background instead of stopping the frame. On in play.cmd.");
    // Concerns saving the driver's cache, while the row above concerns building pipelines. They
    // address different stalls, so neither is conditional on the other.
    catalogue << experiment(
        "CDPC_R9_PCACHE", pipelinesRu, pipelinesEn, "1", "0", "Без фризов кэша конвейеров (F1)",
        "No pipeline cache freezes (F1)",
        "Кэш конвейеров драйвера сохраняется без остановки игры. Включено в play.cmd.",
        "The driver's pipeline cache is saved without stopping the game. On in play.cmd.");
    // The gain shows only while the shader cache is empty, so comparing frame rates with a warm
    // cache says nothing about this switch. The pool row below depends on it.
    catalogue << experiment(
        "CDPC_PIPE_PREFETCH", pipelinesRu, pipelinesEn, "1", "0",
        "Предсборка compute-конвейеров (pipeline prefetch)", "Compute pipeline prefetch",
        "Эксперимент, выключено. С пустым кэшем шейдеров — меньше фризов (один прогон в одной сцене игры: с "
        "12,9 до 26,1 FPS). С прогретым кэшем ничего не меняет.",
        "Experiment, off. With an empty shader cache: fewer freezes (one run in one scene of the game: from "
        "12.9 to 26.1 FPS). With a warm cache it changes nothing.");
    // The condition holds the parent's full id; without the "experiments." prefix it would not
    // match the form used by the other dependent rows.
    catalogue
        << experiment(
               "CDPC_R10_SCHED", pipelinesRu, pipelinesEn, "1", "0", "Общий пул сборки конвейеров (R10)",
               "Work pool for pipeline builds (R10)",
               "Эксперимент, выключено. Сборки конвейеров через общий пул; с прогретым кэшем без выигрыша.",
               "Experiment, off. Pipeline builds share one pool; no gain with a warm cache.")
               .activeWhen("experiments.CDPC_PIPE_PREFETCH");
    // Parent of the vertex heap row that follows, which refers to it both by id and by position.
    catalogue << experiment(
        "CDPC_FB_LAZY_WB", pipelinesRu, pipelinesEn, "1", "0",
        "Данные видеокарты — в видеопамяти до чтения (FB-7)",
        "GPU writes stay in video memory until read (FB-7)",
        "Эксперимент, выключено. Большие диапазоны, которые пишет видеокарта, не копируются в память "
        "процессора каждый кадр (R12: +25 % FPS в одной сцене, в остальных без изменений).",
        "Experiment, off. Large GPU-written ranges are no longer copied back every frame (R12: +25 % FPS in "
        "one scene, neutral elsewhere).");
    // The help says "the previous switch", meaning CDPC_FB_LAZY_WB, so the two rows must stay next
    // to each other in this order or the text will point at the wrong one.
    catalogue << experiment("CDPC_REA_HEAP_READS", pipelinesRu, pipelinesEn, "1", "0",
                            "Кучи вершин — только для чтения (R12)", "Vertex heaps read-only (R12)",
                            "Эксперимент, выключено. Вместе с предыдущим: кучи вершин игры (≥ 256 МиБ) не "
                            "проверяются на запись видеокартой каждый кадр.",
                            "Experiment, off. With the previous switch: the game's vertex heaps (>= 256 MiB) "
                            "are not checked for GPU writes every frame.")
                     .activeWhen("experiments.CDPC_FB_LAZY_WB");
    // The help says what the switch does and the warning carries the known risk, device loss and a
    // hang, as a text of its own. CDPC_R10_AQ_MAIN_FREE is conditional on this row.
    catalogue
        << experiment(
               "CDPC_FB_ASYNC_COMPUTE", queuesRu, queuesEn, "1", "0", "AQ: compute в отдельной очереди",
               "AQ: compute on its own queue",
               "Эксперимент (экспериментальный профиль). Compute игры идёт в отдельной очереди Vulkan.",
               "Experiment (the experimental profile). The game's compute runs on a Vulkan queue of its own.")
               .warning(
                   "Линия AQ в прошлом приводила к потере устройства и зависанию (128 fences); выключена по "
                   "умолчанию.",
                   "The AQ line has caused device loss and a hang (128 fences) before; off by default.");
    // Neighbouring string literals are joined into one argument, so "lower 1 " and "% low" read as
    // "lower 1 % low". Only the comma separates the Russian text from the English; without it
    // help() would get one argument and fail to compile.
    catalogue << experiment("CDPC_R10_AQ_MAIN_FREE", queuesRu, queuesEn, "1", "0",
                            "MAIN_FREE: графика ждёт только свой compute",
                            "MAIN_FREE: graphics waits only for its compute",
                            "Эксперимент, включать вместе с AQ. Быстрее в сохранении и в бою, но в одной "
                            "сцене игры ниже 1 % low FPS.",
                            "Experiment, use it with AQ. Faster in the save and in the fight, but a lower 1 "
                            "% low frame rate in one scene of the game.")
                     .activeWhen("experiments.CDPC_FB_ASYNC_COMPUTE");
    // The one row of the queue group that also asks for EngineHooks.
    catalogue << experiment("CDPC_REA_DEFER_WAIT_B", queuesRu, queuesEn, "1", "0",
                            "REA-3: ожидание compute на видеокарте", "REA-3: compute wait on the GPU",
                            "Эксперимент. Видеокарта сама выполняет второе ожидание async compute; включать "
                            "вместе с AQ и MAIN_FREE.",
                            "Experiment. The GPU takes the game's second async compute wait; use it with AQ "
                            "and MAIN_FREE.")
                     .gameNeeds(EngineHooks);
    // Different physical cores keep two heavy threads from sharing the execution units of one core
    // through its logical processors.
    catalogue << experiment(
        "CDPC_R10_SPREAD", queuesRu, queuesEn, "1", "0", "Разносить тяжёлые потоки по ядрам (R10)",
        "Spread heavy threads over cores (R10)",
        "Эксперимент, выключено. Тяжёлые потоки получают разные физические ядра. Выигрыша не замерено.",
        "Experiment, off. The heavy threads get different physical cores. No gain measured.");
    // The doubled backslash is needed: a single one before the "r" would be read as a carriage
    // return and break the path shown to the user.
    catalogue << experiment(
        "CDPC_R8_CP_PROFILE_CSV", diagnosticsRu, diagnosticsEn, "1", "0",
        "Профайлер кадров (диагностика фризов)", "Frame profiler (stutter diagnostics)",
        "Диагностика, выключено. При выходе — logs\\r8_cp_profile.csv. Стоит части FPS и ~200 МБ ОЗУ.",
        "Diagnostics, off. At exit logs\\r8_cp_profile.csv. Costs some FPS and ~200 MB of RAM.");
}

} // namespace Launcher::SettingCatalogue
