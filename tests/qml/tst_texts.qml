import QtQuick
import QtTest
import Launcher

TestCase {
    name: "Texts"

    // Placeholders are filled in one pass: what a value holds is never read as a placeholder.
    function test_fill_data() {
        return [
            { tag: "two values", text: "Version %1 · %2", values: ["01.00", "ZKVA40021"], result: "Version 01.00 · ZKVA40021" },
            { tag: "placeholder in a value", text: "Version %1 · %2", values: ["%2", "ZKVA40021"], result: "Version %2 · ZKVA40021" },
            { tag: "order in the text", text: "%2 before %1", values: ["a", "b"], result: "b before a" },
            { tag: "repeated", text: "%1, %1", values: ["x"], result: "x, x" },
            { tag: "no value", text: "%1 and %3", values: ["x"], result: "x and %3" },
            { tag: "not a placeholder", text: "100% of %1", values: ["y"], result: "100% of y" },
            { tag: "dollar signs", text: "%1", values: ["$& $1"], result: "$& $1" },
        ]
    }

    function test_fill(data) {
        compare(Texts.fill(data.text, data.values), data.result)
    }
}
