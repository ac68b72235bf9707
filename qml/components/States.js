.pragma library

// The words in which the application's objects publish their states, and the names of the
// pages and concepts, in one place: a view compares with these names, never with a word of its
// own, so that a word changed or mistyped shows here and in the names check (check_names.cmake),
// not as a view that silently never matches. Each object is frozen: a name that is not here
// reads as undefined and matches nothing.

// Game.state: the chosen game's launch.
var Launch = Object.freeze({
    idle: "idle",
    preparing: "preparing",
    starting: "starting",
    running: "running",
    error: "error"
});

// App.status: what the search for the game found.
var Detection = Object.freeze({
    detected: "detected",
    incomplete: "incomplete",
    ambiguous: "ambiguous",
    notFound: "notfound"
});

// The state of a fact on the diagnostics page.
var Check = Object.freeze({
    ok: "ok",
    warn: "warn",
    error: "error",
    unknown: "unknown"
});

// The pages of a shell: the window's page, a page's own way to another, App.initialPage.
var Page = Object.freeze({
    home: "home",
    settings: "settings",
    saves: "saves",
    diagnostics: "diagnostics"
});

// App.concept: the visual concept, whose shell shows the game.
var Concept = Object.freeze({
    cinematic: "cinematic",
    neon: "neon",
    desktop: "desktop"
});
