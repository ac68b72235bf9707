.pragma library

// The words in which the application's objects publish their states, in one place: a view
// compares a state with these names, never with a word of its own, so that a word changed or
// mistyped shows here and in this file's test, not as a view that silently never matches.
// Each object is frozen: a name that is not here reads as undefined and matches nothing.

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

// The kind of a message for the player (App.message).
var Message = Object.freeze({
    ok: "ok",
    info: "info",
    error: "error"
});

// The state of a fact on the diagnostics page.
var Check = Object.freeze({
    ok: "ok",
    warn: "warn",
    error: "error",
    unknown: "unknown"
});
