import QtQuick
import QtTest
import Launcher

TestCase {
    id: testCase
    name: "Texts"
    when: windowShown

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

    // A value for a place one line high: control characters become a space (a run of them one),
    // direction marks that reach past the value are dropped, everything else stays.
    function test_line_data() {
        return [
            { tag: "plain", value: "Chapter 2", result: "Chapter 2" },
            { tag: "line feed", value: "line1\nline2", result: "line1 line2" },
            { tag: "carriage return and line feed", value: "line1\r\nline2", result: "line1 line2" },
            { tag: "tab, NUL, escape, DEL", value: "a\tb\u0000c\u001bd\u007fe", result: "a b c d e" },
            { tag: "C1 next line", value: "a\u0085b", result: "a b" },
            { tag: "line and paragraph separators", value: "a\u2028b\u2029c", result: "a b c" },
            { tag: "right-to-left override", value: "\u202eSAVE0001", result: "SAVE0001" },
            { tag: "embeddings and pop", value: "\u202aa\u202bb\u202cc\u202dd", result: "abcd" },
            { tag: "isolates", value: "\u2066a\u2067b\u2068c\u2069", result: "abc" },
            { tag: "override between breaks", value: "a\n\u202e\nb", result: "a b" },
            { tag: "letters of either direction and marks stay", value: "\u05d0\u05d1 \u200f1.02 \u00e9",
              result: "\u05d0\u05d1 \u200f1.02 \u00e9" },
            { tag: "a number", value: 42, result: "42" },
            { tag: "undefined", value: undefined, result: "" },
            { tag: "null", value: null, result: "" },
        ]
    }
    function test_line(data) {
        compare(Texts.line(data.value), data.result)
    }

    // The launcher's own words stay in their order and on their line, whatever the values hold.
    function test_fillLine() {
        compare(Texts.fillLine("%1 · saves: %2 · %3", ["\u202e20240106_120000_line1\nline2", 1, "500 B"]),
                "20240106_120000_line1 line2 · saves: 1 · 500 B")
        compare(Texts.fillLine("Version %1 · %2", ["%2\n", "ZKVA40021"]), "Version %2  · ZKVA40021")
    }

    // A line's items are filled alone: a value holding the separator or a placeholder stays in
    // its item, and the dot of each separator stays bound to the item before it.
    function test_fillItems_data() {
        return [
            { tag: "name, count and size", text: "%1 · сохранений: %2 · %3", values: ["20240107_120000_before_restore", 1, "4 КБ"],
              items: ["20240107_120000_before_restore\u00a0·", "сохранений: 1\u00a0·", "4 КБ"] },
            { tag: "a phrase", text: "%1 · no saves of this game", values: ["old"],
              items: ["old\u00a0·", "no saves of this game"] },
            { tag: "a value holding the separator and a placeholder", text: "%1 · saves: %2", values: ["a · %2\nb", 3],
              items: ["a · %2 b\u00a0·", "saves: 3"] },
            { tag: "no separator", text: "%1 saves", values: ["\u202e3"], items: ["3 saves"] },
        ]
    }
    function test_fillItems(data) {
        compare(Texts.fillItems(data.text, data.values), data.items)
    }

    FontMetrics {
        id: metrics
        font.family: "DejaVu Sans"
        font.pixelSize: 11
    }

    // A line too wide for its place gives way only in its one long value; the words and the
    // other values stay whole. Widths are in parts of the whole line's width.
    function test_fitLine_data() {
        const path = "C:\\Users\\user\\AppData\\Local\\CindralPC\\settings.toml"
        return [
            { tag: "fits", text: "Written to %1 — the file the game reads", values: [path], number: 1, width: 1.1,
              mode: Qt.ElideMiddle, head: "Written to " + path + " — the file the game reads", tail: "" },
            { tag: "a path in the middle of a sentence", text: "Written to %1 — the file the game reads", values: [path],
              number: 1, width: 0.8, mode: Qt.ElideMiddle, head: "Written to C:\\", tail: "settings.toml — the file the game reads" },
            { tag: "a name before the facts", text: "%1 · сохранений: %2 · %3", values: ["20261216_022000_launcher", 3, "246 КБ"],
              number: 1, width: 0.75, mode: Qt.ElideRight, head: "2026", tail: "… · сохранений: 3 · 246 КБ" },
            { tag: "a path at the end", text: "%1 · Title ID %2 · %3", values: ["Vantor: Cindral", "ZKVA40021", path],
              number: 3, width: 0.8, mode: Qt.ElideMiddle, head: "Vantor: Cindral · Title ID ZKVA40021 · C:\\", tail: "settings.toml" },
            { tag: "a value holding a placeholder", text: "%1 · saves: %2", values: ["%2 %2 %2 %2 %2 %2", 3],
              number: 1, width: 0.7, mode: Qt.ElideRight, head: "%2 ", tail: "… · saves: 3" },
        ]
    }

    function test_fitLine(data) {
        const whole = Texts.fillLine(data.text, data.values)
        const width = metrics.advanceWidth(whole) * data.width
        const fitted = Texts.fitLine(metrics, data.text, data.values, data.number, width, data.mode)
        verify(fitted.startsWith(data.head), fitted)
        verify(fitted.endsWith(data.tail), fitted)
        verify(metrics.advanceWidth(fitted) <= width, metrics.advanceWidth(fitted) + " > " + width)
        compare(fitted === whole, data.width >= 1)
    }

    // Where even the words alone do not fit, or the value shows twice, the line comes back whole
    // for the text's own elide.
    function test_fitLineGivesUp() {
        const text = "%1 · a sentence far longer than the place that it has"
        const whole = Texts.fillLine(text, ["name"])
        compare(Texts.fitLine(metrics, text, ["name"], 1, metrics.advanceWidth(whole) / 3, Qt.ElideRight), whole)
        compare(Texts.fitLine(metrics, "%1 and %1 again", ["long value"], 1, 20, Qt.ElideRight), "long value and long value again")
    }

    // A path too long for its place keeps its file name whole and as much of its folder as fits,
    // from both ends; where not even the name fits, it is left for the line to wrap. Widths are
    // in parts of the whole path's width.
    function test_elidePath_data() {
        const deep = "C:\\Users\\Александра Преображенская\\AppData\\Local\\CindralPC\\profiles\\main\\user_settings.toml"
        return [
            { tag: "fits", path: deep, width: 1.05, head: deep, tail: "" },
            { tag: "deep Windows folder", path: deep, width: 0.6, head: "C:\\Users\\", tail: "\\main\\user_settings.toml" },
            { tag: "little room: the name with an ellipsis", path: deep, width: 0.3, head: "", tail: "\\user_settings.toml" },
            { tag: "forward slashes", path: "/home/player/.local/share/CindralPC/profiles/main/settings.toml", width: 0.55,
              head: "/home/", tail: "/settings.toml" },
            { tag: "not even the name fits", path: deep, width: 0.1, empty: true },
            { tag: "no folder", path: "a_settings_file_with_a_very_long_name.toml", width: 0.5, empty: true },
        ]
    }
    function test_elidePath(data) {
        const width = metrics.advanceWidth(data.path) * data.width
        const shown = Texts.elidePath(metrics, data.path, width)
        if (data.empty) {
            compare(shown, "")
            return
        }
        verify(shown.startsWith(data.head), shown)
        verify(shown.endsWith(data.tail), shown)
        verify(metrics.advanceWidth(shown) <= width, shown + ": " + metrics.advanceWidth(shown) + " > " + width)
        compare(shown.indexOf("…") >= 0, data.width < 1, shown)
        // The file name is never cut.
        const name = data.path.split(/[\\/]/).pop()
        verify(shown.endsWith(name), shown)
    }

    // In a sentence the path gives way before any of the words around it.
    function test_fitPathLine() {
        const path = "C:\\Users\\player.name\\AppData\\Local\\CindralPC\\profiles\\main\\settings.toml"
        const text = "Записывается в %1 — файл, который читает игра"
        const whole = Texts.fillLine(text, [path])
        const width = metrics.advanceWidth(whole) * 0.75
        const fitted = Texts.fitPathLine(metrics, text, [path], 1, width)
        verify(fitted.startsWith("Записывается в C:\\"), fitted)
        verify(fitted.endsWith("\\settings.toml — файл, который читает игра"), fitted)
        verify(fitted.indexOf("…") > 0, fitted)
        verify(metrics.advanceWidth(fitted) <= width)
        // Too narrow for the name beside the words: the line comes back whole, to be wrapped.
        compare(Texts.fitPathLine(metrics, text, [path], 1, metrics.advanceWidth("Записывается в  — файл, который читает игра")), whole)
    }

    // In places of several lines only the direction marks go; the lines stay.
    function test_withoutDirectionMarks() {
        compare(Texts.withoutDirectionMarks("\u202e01.00\nbuild 7 (APP_VER)\u2066x\u2069"), "01.00\nbuild 7 (APP_VER)x")
        compare(Texts.withoutDirectionMarks(undefined), "")
    }

    // What wrapping() marks, and nothing else: units after a number, names inside a path, the
    // places after a path's separators. Without its marks the text is the text.
    function test_wrappingMarks_data() {
        return [
            { tag: "a count and a size", text: "saves: 3 · 246 KB", shown: "saves:\u00a03 · 246\u00a0KB" },
            { tag: "a Russian count", text: "old · сохранений: 12", shown: "old · сохранений:\u00a012" },
            { tag: "a colon after a number counts nothing", text: "line 3: 12 keys, at 09:30", shown: "line 3: 12 keys, at 09:30" },
            { tag: "Russian units", text: "1,5 МБ и 12 с", shown: "1,5\u00a0МБ и 12\u00a0с" },
            { tag: "a word after a number", text: "3 saves, 2 hours", shown: "3 saves, 2 hours" },
            { tag: "a Windows path", text: "In C:\\Vantor PC\\user-1.toml.", shown: "In C:\u2060\\\u2060Vantor\u00a0PC\\\u200buser-\u20601.\u2060toml." },
            { tag: "a path with digits after a slash", text: "(/home/p/1000000001)", shown: "(/\u2060home/\u200bp/\u200b1000000001)" },
            { tag: "a share", text: "\\\\nas\\games", shown: "\\\\\u2060nas\\\u200bgames" },
            { tag: "a drive on its own", text: "on C:\\ now", shown: "on C:\u2060\\ now" },
            { tag: "slashes that are no path", text: "and/or 1 / 2 https://x", shown: "and/or 1 / 2 https://x" },
            { tag: "two paths", text: "C:\\a\\b and C:\\c", shown: "C:\u2060\\\u2060a\\\u200bb and C:\u2060\\\u2060c" },
            { tag: "a path before a sentence's comma", text: "/a/b, /c", shown: "/\u2060a/\u200bb, /\u2060c" },
        ]
    }
    function test_wrappingMarks(data) {
        compare(Texts.wrapping(data.text), data.shown)
        compare(Texts.unwrapped(Texts.wrapping(data.text)), data.text)
    }

    Component {
        id: boxComponent
        TextEdit {
            textFormat: TextEdit.PlainText
            readOnly: true
            wrapMode: TextEdit.Wrap
            font.family: "DejaVu Sans"
            font.pixelSize: 11
        }
    }

    // Where the box's lines start, as indexes into the text without its marks.
    function lineStarts(box) {
        const starts = []
        let y = box.positionToRectangle(0).y
        let plain = 0
        for (let i = 1; i < box.length; ++i) {
            if (!/[\u200b\u2060]/.test(box.text.charAt(i - 1)))
                plain += 1
            const r = box.positionToRectangle(i)
            if (r.y > y) {
                starts.push(plain)
                y = r.y
            }
        }
        return starts
    }

    // At every width from the widest name or size to the whole text, a size's number and unit
    // share a line, and a path breaks only right after a separator (not the drive's or the
    // root's), and a count stays with its label, the way the launcher's notices, facts and rows
    // wrap.
    function test_linesBreakOnlyWhereTheyMay_data() {
        const windows = "C:\\Games\\Vantor\\userdata\\savedata\\1000000001\\SAVEDATA02"
        const spaced = "C:\\Users\\John Smith\\AppData\\Local\\Vantor PC Launcher\\settings.toml"
        const linux = "/home/player/.local/share/vantor-pc/savedata/1000000001/SAVEDATA02_before-restore"
        return [
            { tag: "a backup's facts", text: "20261216_022000_launcher · saves: 3 · 246 KB", paths: [], units: ["saves: 3", "246 KB"] },
            { tag: "a backup's facts in Russian", text: "20261216_022000_launcher · сохранений: 3 · 246 КБ", paths: [], units: ["сохранений: 3", "246 КБ"] },
            { tag: "a Windows path", text: "Backup created: " + windows, paths: [windows], units: [] },
            { tag: "folders with spaces and a size", text: "Settings saved: " + spaced + " (12 KB)", paths: [spaced], units: ["12 KB"] },
            { tag: "a Linux path with digits and hyphens", text: "The previous ones are in " + linux + ".", paths: [linux], units: [] },
            { tag: "two paths and sizes", text: "Restored: C:\\x\\1000000001 (1,5 МБ), /home/a b/c (980 Б).",
              paths: ["C:\\x\\1000000001", "/home/a b/c"], units: ["1,5 МБ", "980 Б"] },
        ]
    }
    function test_linesBreakOnlyWhereTheyMay(data) {
        const box = createTemporaryObject(boxComponent, testCase, { text: Texts.wrapping(data.text) })
        const full = metrics.advanceWidth(data.text)
        const pieces = data.paths.concat(data.units).map(piece => ({ text: piece, at: data.text.indexOf(piece) }))
        verify(pieces.every(piece => piece.at >= 0))
        // Narrower than a name with its separator, or than a size, a line has to break inside it.
        // A path's names, each with its separator; the drive or root with the first of them.
        const names = path => {
            const root = /^(?:[A-Za-z]:[\\/]|\\\\|\/)?/.exec(path)[0]
            const parts = path.slice(root.length).replace(/([\\/])/g, "$1\n").split("\n")
            parts[0] = root + parts[0]
            return parts
        }
        const unbroken = names(data.text).join(" ").split(" ").concat(data.units, ...data.paths.map(names))
        const narrowest = Math.ceil(Math.max(...unbroken.map(piece => metrics.advanceWidth(piece)))) + 2
        let broken = 0
        for (let width = narrowest; width < full; width += 5) {
            box.width = width
            verify(box.contentWidth <= width + 0.5, "within " + width + ": " + box.contentWidth)
            for (const start of lineStarts(box)) {
                broken += 1
                const where = data.text.slice(0, start) + " | " + data.text.slice(start) + " at " + width
                for (const piece of pieces) {
                    if (start <= piece.at || start >= piece.at + piece.text.length)
                        continue
                    verify(data.paths.indexOf(piece.text) >= 0, "a unit parted from its number: " + where)
                    verify(/[\\/]/.test(data.text.charAt(start - 1)), "a path broken inside a name: " + where)
                    verify(!/^(?:[A-Za-z]:[\\/]|\\\\|\/)$/.test(data.text.slice(piece.at, start)), "the root alone: " + where)
                }
            }
        }
        verify(broken > 0, "the text was broken at all")
    }
}
