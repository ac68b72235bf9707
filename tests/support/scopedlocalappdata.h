#pragma once

// Points LOCALAPPDATA at a fresh temporary folder for the lifetime of the object,
// so no test touches the real user's folders; the previous value comes back afterwards.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

class ScopedLocalAppData
{
public:
    ScopedLocalAppData();
    ~ScopedLocalAppData();
    ScopedLocalAppData(const ScopedLocalAppData &) = delete;
    ScopedLocalAppData &operator=(const ScopedLocalAppData &) = delete;

    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace TestSupport
