.pragma library

// Fills the numbered placeholders %1..%99 of a (translated) text in one pass. Chained .arg()
// calls would read a "%2" inside the first value as a placeholder of their own; here every value
// is put in as it stands, and a placeholder without a value stays as it is.
function fill(text, values) {
    return String(text).replace(/%(\d{1,2})/g, function (placeholder, number) {
        const index = Number(number) - 1;
        return index >= 0 && index < values.length ? String(values[index]) : placeholder;
    });
}

// A text that carries values read from files or folder names, which hold what a game or a user
// put there: the marks that embed, override or isolate a direction are dropped, so that a value's
// right-to-left override cannot turn the launcher's own words after it around. Line breaks stay.
// The diagnostics report and the log viewer show the text as read and never pass through here.
function withoutDirectionMarks(value) {
    if (value === undefined || value === null)
        return "";
    return String(value).replace(/[\u202a-\u202e\u2066-\u2069]/g, "");
}

// A value read from a file or a folder name, for a place one line high: besides the direction
// marks, each run of line breaks and other control characters becomes one space (a param.sfo
// holds what the game wrote, and Linux folder names may hold line breaks).
function line(value) {
    return withoutDirectionMarks(value).replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029]+/g, " ");
}

// fill() for a place one line high: every value as line() gives it.
function fillLine(text, values) {
    return fill(text, values.map(line));
}

// What parts the items of a line of facts ("name · saves: 3 · 246 KB").
const itemSeparator = " \u00b7 ";

// fillLine() for a line of items apart by itemSeparator, for a view that keeps each item whole
// and breaks the line only between them: each item is filled alone (a value holding the
// separator stays in its item) and all but the last end with the separator's dot, bound to
// them, so that a line ends on it and the next begins with an item.
function fillItems(text, values) {
    const items = String(text).split(itemSeparator);
    return items.map((item, i) => fillLine(item, values) + (i < items.length - 1 ? "\u00a0\u00b7" : ""));
}

// fillLine() for a line that keeps its words: when the filled line is wider than `width`, only
// the value of placeholder `number` gives way, shortened with `mode` (Qt.ElideMiddle for a path,
// Qt.ElideRight for a name), so that the launcher's words and the other values stay whole.
// `metrics` is a FontMetrics of the line's font. When the line does not fit even without that
// value, it comes back whole, for the Text's own elide or wrap.
function fitLine(metrics, text, values, number, width, mode) {
    return fitLineShortening(metrics, text, values, number, width,
                             (value, room) => metrics.elidedText(value, mode, room));
}

// fitLine() for a value that is a file's path: it keeps its file name whole and as much of its
// folder as fits (see elidePath).
function fitPathLine(metrics, text, values, number, width) {
    return fitLineShortening(metrics, text, values, number, width,
                             (value, room) => elidePath(metrics, value, room));
}

function fitLineShortening(metrics, text, values, number, width, shorten) {
    const whole = fillLine(text, values);
    if (metrics.advanceWidth(whole) <= width)
        return whole;
    const around = String(text).split(new RegExp("%" + number + "(?!\\d)"));
    if (around.length !== 2)
        return whole;
    const head = fillLine(around[0], values);
    const tail = fillLine(around[1], values);
    // Measured apart, the pieces may round differently from the line laid out whole.
    const room = width - metrics.advanceWidth(head + tail) - 2;
    const value = room > 0 ? shorten(line(values[number - 1]), room) : "";
    return value === "" ? whole : head + value + tail;
}

// A path shortened to `width` in the font of `metrics`: the folder gives way from its middle and
// the file name stays whole, since a path cut inside its name no longer says which file it is.
// Empty when not even the name with an ellipsis before it fits.
function elidePath(metrics, path, width) {
    path = String(path);
    if (metrics.advanceWidth(path) <= width)
        return path;
    const cut = Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/"));
    const name = path.slice(cut + 1);
    const separator = cut >= 0 ? path.charAt(cut) : "";
    const ellipsis = metrics.advanceWidth("\u2026");
    if (cut <= 0 || metrics.advanceWidth("\u2026" + separator + name) > width)
        return "";
    // The folder's own ellipsis, or one of ours where none of the folder fits. Measured apart,
    // the pieces may round differently from the path laid out whole: the folder gets narrower
    // until the whole fits.
    for (let room = width - metrics.advanceWidth(separator + name); room >= ellipsis; room -= 1) {
        const folder = metrics.elidedText(path.slice(0, cut), Qt.ElideMiddle, room);
        const shown = (folder === "" ? "\u2026" : folder) + separator + name;
        if (metrics.advanceWidth(shown) <= width)
            return shown;
    }
    return "\u2026" + separator + name;
}

// Units a number is never parted from at the end of a line: sizes as the launcher writes them,
// durations and rates, in either language.
const unitPattern = /(\d)[ \u00a0]+(B|KB|MB|GB|TB|KiB|MiB|GiB|ms|s|min|h|Hz|FPS|fps|px|Б|КБ|МБ|ГБ|ТБ|мс|с|мин|ч|Гц)(?![0-9A-Za-z\u0400-\u04ff])/g;

// A number after the label it counts ("saves: 3"), which a line never ends between: the label's
// word and a colon, a space, then the number.
const countPattern = /([^\s\d]:)[ \u00a0]+(\d)/g;

// A path inside a text: from a drive, a share or a leading slash, through folders whose names
// may hold single spaces (never a word with a colon, a comma or a semicolon, which starts the
// next path or ends the sentence), to a last name without spaces.
const pathPattern = /(^|[\s"'(«“])((?:[A-Za-z]:[\\/]|\\\\|\/)(?:[^\s\\/]+(?: [^\s\\/:,;]+)*[\\/])*[^\s\\/]*)/g;

// Characters after which a line may break inside a name or before a separator: hyphens and other
// punctuation (a drive's colon), and the ideographs, between any two of which a line may break.
const breaksAfter = /[!-.:-@\[\]-`{-~\u2010-\u2015\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff]/;

// A path whose lines break only after its separators: each name holds together (its spaces are
// no-break spaces, a word joiner follows its hyphens), and each separator is a place to break (a
// zero-width space after it) even where the text layout would see none (a backslash, a slash
// before a digit).
function breakingAtSeparators(path) {
    // The drive, the share's or the root's separator stays with the first folder: a line that
    // ends in "C:\" alone says nothing.
    const root = /^(?:[A-Za-z]:[\\/]|\\\\|\/)/.exec(path);
    const rootEnd = root ? root[0].length : 0;
    let shown = "";
    for (let i = 0; i < path.length; ++i) {
        const c = path.charAt(i);
        const next = path.charAt(i + 1);
        const nextIsPart = next !== "" && next !== "\\" && next !== "/";
        if (c === "\\" || c === "/")
            shown += c + (!nextIsPart ? "" : i >= rootEnd ? "\u200b" : "\u2060");
        else if (c === " ")
            shown += "\u00a0";
        else
            shown += c + (next !== "" && breaksAfter.test(c) ? "\u2060" : "");
    }
    return shown;
}

// A text for a place that wraps: a number keeps its unit on its line ("246 KB", never "246" at
// a line's end and "KB" on the next: a no-break space between them) and a count its label
// ("saves: 3"), and a path breaks only after its separators, never inside a name. Only for
// showing: a text to copy or compare is the one before this.
function wrapping(value) {
    return withoutDirectionMarks(value)
        .replace(unitPattern, (match, digit, unit) => digit + "\u00a0" + unit)
        .replace(countPattern, (match, label, digit) => label + "\u00a0" + digit)
        .replace(pathPattern, (match, before, path) => before + breakingAtSeparators(path));
}

// A text shown by wrapping() as it was: for a selection copied out of it. (A no-break space of
// the text itself comes back as a space.)
function unwrapped(shown) {
    return String(shown).replace(/[\u200b\u2060]/g, "").replace(/\u00a0/g, " ");
}
