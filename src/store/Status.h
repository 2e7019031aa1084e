#pragma once

#include <QString>

namespace tessarin {

// The outcome of a core operation: success, or a message fit to show the user.
// The core never shows UI; windows and the command-line tool report the message.
class [[nodiscard]] Status
{
public:
    Status() = default;
    static Status success() { return {}; }
    static Status failure(QString message) { return Status(std::move(message)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &message() const { return m_message; }

private:
    explicit Status(QString message)
        : m_failed(true)
        , m_message(std::move(message))
    {
    }

    bool m_failed = false;
    QString m_message;
};

} // namespace tessarin
