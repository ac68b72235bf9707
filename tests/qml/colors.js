.pragma library

// A colour as its four 8-bit channels, so that tests compare colours built in different ways
// (a palette entry, Qt.rgba, a string) and a failure prints both.
function rgba(value) {
    const c = Qt.color(value)
    return [c.r, c.g, c.b, c.a].map(channel => Math.round(channel * 255)).join(", ")
}

// The relative luminance of a colour, as contrast ratios are reckoned.
function luminance(value) {
    const c = Qt.color(value)
    const linear = channel => channel <= 0.04045 ? channel / 12.92 : Math.pow((channel + 0.055) / 1.055, 2.4)
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b)
}

// The contrast ratio of two opaque colours, from 1 (none) to 21.
function contrast(a, b) {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x)
    return (light + 0.05) / (dark + 0.05)
}

// `top` with its alpha laid over the opaque `bottom`.
function over(top, bottom) {
    const t = Qt.color(top), b = Qt.color(bottom)
    return Qt.rgba(t.r * t.a + b.r * (1 - t.a), t.g * t.a + b.g * (1 - t.a), t.b * t.a + b.b * (1 - t.a), 1)
}
