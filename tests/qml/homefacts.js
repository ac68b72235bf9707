.pragma library

// Cases shared by the home screens that show the last launch, the launch profile and the shader
// cache as tiles.

// The last launch text splits at its earliest " · " into the tile's value and sub line.
function lastLaunchRows() {
    return [
        { tag: "never, en", lang: "en", text: "Not launched yet · from this launcher", value: "Not launched yet", sub: "from this launcher" },
        { tag: "never, ru", lang: "ru", text: "Ещё не запускалась · через этот лаунчер", value: "Ещё не запускалась", sub: "через этот лаунчер" },
        { tag: "two separators", lang: "en", text: "March 3, 2026, 21:15 · 42 min · ended with an error", value: "March 3, 2026, 21:15", sub: "42 min · ended with an error" },
        { tag: "no separator", lang: "en", text: "Unknown", value: "Unknown", sub: "" },
        { tag: "leading separator", lang: "en", text: " · 5 min", value: "", sub: "" },
        { tag: "dot without blanks", lang: "en", text: "a·b", value: "a·b", sub: "" },
    ]
}

// The generation count under the cache size, in English and by the three Russian plural forms.
function generationRows() {
    const russian = [[0, "0 поколений"], [1, "1 поколение"], [2, "2 поколения"], [4, "4 поколения"],
                     [5, "5 поколений"], [11, "11 поколений"], [14, "14 поколений"], [21, "21 поколение"],
                     [22, "22 поколения"], [25, "25 поколений"], [101, "101 поколение"], [111, "111 поколений"]]
    const rows = [
        { tag: "en 0", lang: "en", n: 0, sub: "0 generations", counting: "counting…" },
        { tag: "en 1", lang: "en", n: 1, sub: "1 generation", counting: "counting…" },
        { tag: "en 7", lang: "en", n: 7, sub: "7 generations", counting: "counting…" },
    ]
    return rows.concat(russian.map(r => ({ tag: "ru " + r[0], lang: "ru", n: r[0], sub: r[1], counting: "подсчёт…" })))
}
