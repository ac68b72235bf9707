import QtQuick
import QtQuick.Effects

// The blur of the art's small copy that every glass panel samples, in a file of its own so that
// the window can build it, and load the effects it needs, after its first frame.
MultiEffect {
    objectName: "blurredArt"
    blurEnabled: true
    blur: 1.0
    blurMax: 12
    blurMultiplier: 0.6
    saturation: -0.15
    brightness: -0.1
    autoPaddingEnabled: false
}
