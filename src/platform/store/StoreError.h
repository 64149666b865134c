#pragma once
#include <QString>
#include <stdexcept>

namespace cordavo {

// Raised by the store for every database failure (open, SQL, key violation, unknown field, wrong state).
// Callers catch it around one operation and report it the way their routine is meant to.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), message_(message), code_(code) {}
    QString Message() const { return message_; }
    // The SQLite result code when the failure came from SQLite, else 0.
    int Code() const { return code_; }
    // Another process or connection holds the database (SQLITE_BUSY / SQLITE_LOCKED).
    bool IsBusy() const { return code_ == 5 || code_ == 6; }

private:
    QString message_;
    int code_;
};

} // namespace cordavo
