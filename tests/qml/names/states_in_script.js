// refused: States.Message.okay
.pragma library

function isOk(kind) {
    return States.Message.okay === kind;
}
