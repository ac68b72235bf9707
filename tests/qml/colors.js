.pragma library

// A colour as its four 8-bit channels, so that tests compare colours built in different ways
// (a palette entry, Qt.rgba, a string) and a failure prints both.
function rgba(value) {
    const c = Qt.color(value)
    return [c.r, c.g, c.b, c.a].map(channel => Math.round(channel * 255)).join(", ")
}
