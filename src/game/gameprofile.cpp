/*
 * Holds the fixed data of the two supported games and finds it by id. Each game's builder starts
 * from one common profile and fills in its own names, environment switches, feature bits and
 * explanatory texts. The first call of the list accessor runs both builders; later calls return
 * the same list, and the lookup hands out pointers into it. Nothing here changes a profile once it
 * is in that list, so callers share the data by const reference or pointer.
 */
#include "game/gameprofile.h"

namespace Launcher {

namespace {

// Fields both games share: the folder layout of an edition and the runtime's command line.
GameProfile makeCommonProfile()
{
    // Fields not set here or in a game's builder keep the defaults of the struct, such as
    // "userdata" for the user data folder. A value that differs between the games belongs in the
    // builders, since a change here reaches both.
    GameProfile profile;
    profile.exeSubfolders = {QStringLiteral("."), QStringLiteral("build/bin")};
    profile.backgroundImages = {QStringLiteral("sce_sys/pic0.png"), QStringLiteral("sce_sys/pic1.png")};
    profile.launchArguments = {QStringLiteral("--no-launcher")};
    return profile;
}

// Pairs each name with the value "1" and keeps the order of the names, which is the order of
// application. A switch that needs another value, such as "native" or "128", has to be written out
// as a pair instead.
EnvironmentSwitches switchesOn(const QStringList &names)
{
    EnvironmentSwitches switches;
    for (const QString &name : names)
        switches.append({name, QStringLiteral("1")});
    return switches;
}

} // namespace

GameProfile makeCindralProfile()
{
    GameProfile profile = makeCommonProfile();
    // The key that findGameProfile compares. It must differ between the profiles: with a
    // duplicate, the lookup would only ever reach the first one in the list.
    profile.id = QStringLiteral("cindral");
    profile.productId = QStringLiteral("CindralPC");
    profile.gameName = QStringLiteral("Vantor: Cindral");
    profile.shortName = QStringLiteral("Cindral");
    profile.brand = QStringLiteral("CINDRAL");
    profile.editionTitle = QStringLiteral("Vantor: Cindral \u2014 PC Edition");
    profile.titleIds = {QStringLiteral("ZKVA40021")};
    profile.exeName = QStringLiteral("CindralPC.exe");
    profile.configFileName = QStringLiteral("CindralPC.toml");
    profile.logFileName = QStringLiteral("CindralPC.log");
    profile.themeId = QStringLiteral("cindral");
    // Values are text even where they look like numbers.
    profile.standardEnvironment = {
        {QStringLiteral("CDPC_CP_MODE"), QStringLiteral("native")},
        {QStringLiteral("CDPC_CITY_PERFORMANCE"), QStringLiteral("1")},
        {QStringLiteral("CDPC_REA_MERGE_RUNS"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CP_ROUND_NODRAIN"), QStringLiteral("1")},
        {QStringLiteral("CDPC_P411_ASYNC_ACQUIRE"), QStringLiteral("1")},
        {QStringLiteral("CDPC_ASYNC_PIPELINES"), QStringLiteral("1")},
        {QStringLiteral("CDPC_P53_FRONTEND_THREAD"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CP_ASYNC_WRITES"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CP_ASYNC_FLIP"), QStringLiteral("1")},
        {QStringLiteral("CDPC_VK_EMIT_THREAD"), QStringLiteral("1")},
        {QStringLiteral("CDPC_VK_EMIT_BATCH"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CP_RING"), QStringLiteral("128")},
        {QStringLiteral("CDPC_NATIVE_GBUFFER"), QStringLiteral("native")},
        {QStringLiteral("CDPC_R9_PCACHE"), QStringLiteral("1")},
        {QStringLiteral("CDPC_R9_HEAP_WINDOW"), QStringLiteral("1")},
        {QStringLiteral("CDPC_R10_AJM"), QStringLiteral("native")},
        {QStringLiteral("CDPC_R10_SYSRT"), QStringLiteral("native")},
        {QStringLiteral("CDPC_R11_EARLY_SUBMIT"), QStringLiteral("256")},
    };
    // Kept apart from the standard switches, so that either list can be used without the other.
    profile.experimentalEnvironment = switchesOn({
        QStringLiteral("CDPC_REA_DEFER_WAIT_B"),
        QStringLiteral("CDPC_FB_ASYNC_COMPUTE"),
        QStringLiteral("CDPC_R10_AQ_MAIN_FREE"),
        QStringLiteral("CDPC_R11_AQ_IMAGES"),
        QStringLiteral("CDPC_R11_AQ_ORDER_EPOCH"),
    });
    // All five bits are set, 0x1F together, so the texts that explain a missing feature stay empty
    // for this game.
    profile.features = EngineHooks | RenderSizeSwitch | ResolutionSwitch | HighFrameRate | AntiAliasingAndFov;
    return profile;
}

GameProfile makeNocturnProfile()
{
    GameProfile profile = makeCommonProfile();
    profile.id = QStringLiteral("nocturn");
    profile.productId = QStringLiteral("NocturnPC");
    profile.gameName = QStringLiteral("Vantor: Nocturn");
    profile.shortName = QStringLiteral("Nocturn");
    profile.brand = QStringLiteral("NOCTURN");
    profile.editionTitle = QStringLiteral("Vantor: Nocturn \u2014 PC Edition");
    profile.titleIds = {QStringLiteral("ZKVA51873")};
    profile.exeName = QStringLiteral("NocturnPC.exe");
    profile.configFileName = QStringLiteral("NocturnPC.toml");
    profile.logFileName = QStringLiteral("NocturnPC.log");
    profile.themeId = QStringLiteral("nocturn");
    // Not a copy of Cindral's list: three switches are listed with "0", which still passes them on
    // with a value, unlike leaving them out. CDPC_NATIVE_GBUFFER and CDPC_R11_EARLY_SUBMIT are not
    // listed at all. A change to a switch that both games share has to be made in both lists.
    profile.standardEnvironment = {
        {QStringLiteral("CDPC_CP_MODE"), QStringLiteral("native")},
        {QStringLiteral("CDPC_CITY_PERFORMANCE"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CITY_ENGINE_OPT"), QStringLiteral("0")},
        {QStringLiteral("CDPC_CITY_ENGINE_GBUFFER_RUNS"), QStringLiteral("0")},
        {QStringLiteral("CDPC_P54_EARLY_SUBMIT"), QStringLiteral("0")},
        {QStringLiteral("CDPC_REA_MERGE_RUNS"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CP_ROUND_NODRAIN"), QStringLiteral("1")},
        {QStringLiteral("CDPC_P411_ASYNC_ACQUIRE"), QStringLiteral("1")},
        {QStringLiteral("CDPC_ASYNC_PIPELINES"), QStringLiteral("1")},
        {QStringLiteral("CDPC_P53_FRONTEND_THREAD"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CP_ASYNC_WRITES"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CP_ASYNC_FLIP"), QStringLiteral("1")},
        {QStringLiteral("CDPC_VK_EMIT_THREAD"), QStringLiteral("1")},
        {QStringLiteral("CDPC_VK_EMIT_BATCH"), QStringLiteral("1")},
        {QStringLiteral("CDPC_CP_RING"), QStringLiteral("128")},
        {QStringLiteral("CDPC_R9_PCACHE"), QStringLiteral("1")},
        {QStringLiteral("CDPC_R9_HEAP_WINDOW"), QStringLiteral("1")},
        {QStringLiteral("CDPC_R10_AJM"), QStringLiteral("native")},
        {QStringLiteral("CDPC_R10_SYSRT"), QStringLiteral("native")},
    };
    // Cindral's experimental list without CDPC_REA_DEFER_WAIT_B.
    profile.experimentalEnvironment = switchesOn({
        QStringLiteral("CDPC_FB_ASYNC_COMPUTE"),
        QStringLiteral("CDPC_R10_AQ_MAIN_FREE"),
        QStringLiteral("CDPC_R11_AQ_IMAGES"),
        QStringLiteral("CDPC_R11_AQ_ORDER_EPOCH"),
    });
    // Every bit but EngineHooks: 0x2 | 0x4 | 0x8 | 0x10 = 0x1E. A test for EngineHooks gives zero
    // here, and the two texts that follow say why.
    profile.features = RenderSizeSwitch | ResolutionSwitch | HighFrameRate | AntiAliasingAndFov;
    profile.noHooksReasonEn = QStringLiteral(
        "This setting does not work on Nocturn: the effects, shadows and textures hooks exist for Cindral's "
        "engine only (product: all_engine_hooks = false). Nocturn's addresses are still being found.");
    profile.noHooksReasonRu = QStringLiteral(
        "На Nocturn эта настройка не работает: хуки эффектов, теней и текстур есть только для движка Cindral "
        "(product: all_engine_hooks = false). Адреса Nocturn ещё ищутся.");
    profile.noRenderSizeReasonEn = QStringLiteral("Needs the engine's render size switch.");
    profile.noRenderSizeReasonRu = QStringLiteral("Нужен переключатель размера рендера движка.");
    profile.noHighFpsReasonEn = QStringLiteral("Above 60 FPS is not offered on Nocturn.");
    profile.noHighFpsReasonRu = QStringLiteral("Выше 60 к/с на Nocturn не включается.");
    // Setting ids as plain strings: the compiler does not notice a misspelt or renamed one. The
    // pair of texts below is shared by the whole list.
    profile.unverifiedSettings = {
        QStringLiteral("display.resolution"),        QStringLiteral("display.aspectRatio"),
        QStringLiteral("display.hudSafeArea"),       QStringLiteral("display.hudArea"),
        QStringLiteral("graphics.renderScale"),      QStringLiteral("upscaling.upscaler"),
        QStringLiteral("upscaling.quality"),         QStringLiteral("upscaling.sharpness"),
        QStringLiteral("upscaling.frameGeneration"), QStringLiteral("upscaling.frameGenMultiplier"),
        QStringLiteral("graphics.antiAliasing"),     QStringLiteral("graphics.fov"),
    };
    profile.unverifiedReasonEn = QStringLiteral("Done in code for Nocturn, not yet checked in play.");
    profile.unverifiedReasonRu = QStringLiteral("Сделано в коде для Nocturn, в игре ещё не проверено.");
    return profile;
}

const QList<GameProfile> &gameProfiles()
{
    // A function-local static: C++ guarantees one thread-safe construction.
    static const QList<GameProfile> profiles{makeCindralProfile(), makeNocturnProfile()};
    // The list is const and is never rebuilt, so its elements do not move and their addresses can
    // be kept.
    return profiles;
}

// The comparison is case-sensitive: "nocturn" finds a profile, "Nocturn" gives null.
const GameProfile *findGameProfile(const QString &id)
{
    for (const GameProfile &profile : gameProfiles()) {
        // The loop variable has to stay a reference, because its address is returned: a copy would
        // be gone after the loop.
        if (profile.id == id)
            return &profile;
    }
    // An unknown or empty id ends here, so callers must check for null before using the result.
    return nullptr;
}

} // namespace Launcher
