import QtQuick
import Launcher

// The keyboard's way into a scrolling area that holds no control of its own (a log, a check's
// result): Tab stops here while the area holds more than it shows, a ring marks the stop, and the
// usual keys scroll the area. Laid over the area, it takes no pointer input: the pointer still
// reaches what the area shows.
Item {
    id: keys

    required property Flickable area
    // A line's height of what the area shows.
    property real step: Theme.px(34)
    property real radius: Theme.radiusS

    // Kept while it has the focus: an area that shrinks under the focus (a log box emptied as
    // its dialog closes) keeps its stop until the focus moves on.
    activeFocusOnTab: activeFocus || area.contentHeight > area.height
    Accessible.role: Accessible.Pane

    Keys.onPressed: event => Keyboard.scrollByKey(keys.area, event, keys.step)

    // Inside the area's edge, which its panel may clip; shown by the rule of every other control.
    FocusRing {
        control: keys
        offset: 0
    }
}
