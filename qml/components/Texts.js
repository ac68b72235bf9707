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
