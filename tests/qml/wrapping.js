// Not a library: imported into each test's own context, where Harness is published.

// Texts that tell whether a text box wraps at words or anywhere. `advance` measures a text in
// the box's font (a FontMetrics' advanceWidth), `width` is the box's width.

// Three words, each wider than half of the line and narrower than all of it: wrapped at words,
// every word takes a line of its own; broken anywhere, the three share two lines.
function threeWideWords(advance, width) {
    let word = "version";
    while (advance(word) <= width * 0.6)
        word += "x";
    return [word, word, word].join(" ");
}

// One word (a path) more than twice as long as the line: only breaks inside it keep it in the box.
function overlongWord(advance, width) {
    let word = "C:\\Games\\";
    while (advance(word) <= width * 2.5)
        word += "LongFolderName\\";
    return word + "file.toml";
}

// A box (a Text or a TextEdit) that shows threeWideWords() has its words whole, each on a line
// of its own.
function checkWords(testCase, box) {
    testCase.tryCompare(box, "lineCount", 3, Harness.timeout);
    checkInside(testCase, box);
}

// A box that shows overlongWord() breaks it inside and keeps it within its width.
function checkLongWord(testCase, box) {
    testCase.tryVerify(() => box.lineCount >= 3, Harness.timeout, "the long word breaks: " + box.lineCount);
    checkInside(testCase, box);
}

function checkInside(testCase, box) {
    testCase.verify(box.contentWidth <= box.width + 0.5, box.contentWidth + " > " + box.width);
}
