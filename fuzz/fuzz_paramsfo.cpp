// param.sfo from any bytes: no crash, no undefined behaviour, and a record that never holds
// much more than the file (entries may not claim the same bytes twice).

#include "game/paramsfo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const Launcher::ParamSfo sfo = Launcher::parseParamSfo(bytes);
    if (!sfo.ok) {
        if (sfo.error.isEmpty() || !sfo.values.isEmpty())
            std::abort();
        return 0;
    }
    qint64 held = 0;
    for (auto it = sfo.values.cbegin(); it != sfo.values.cend(); ++it) {
        held += it.key().size();
        switch (it.value().typeId()) {
        case QMetaType::UInt:
            held += 4;
            break;
        case QMetaType::QString:
            held += it.value().toString().size();
            break;
        default:
            held += it.value().toByteArray().size();
        }
    }
    // Keys and data each at most the file once; hex text doubles the data.
    if (held > 3 * qint64(size))
        std::abort();
    return 0;
}
