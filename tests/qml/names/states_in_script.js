// refused: States.Check.okay
.pragma library

function isOk(kind) {
    return States.Check.okay === kind;
}
