.pragma library

// The last launch text is built as pieces joined by " · ", the date (or "not launched yet")
// first; the home screens show that first piece as a tile's value and the rest under it.
const separator = " \u00b7 ";

function value(text) {
    const at = String(text).indexOf(separator);
    return at < 0 ? String(text) : String(text).slice(0, at);
}

// Empty without a separator, and when the text begins with one: there is no value to follow.
function sub(text) {
    const at = String(text).indexOf(separator);
    return at > 0 ? String(text).slice(at + separator.length) : "";
}
