#pragma once
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace cordavo {

// What a command returns to the window that called it: its value, or the text of why it failed. The
// platform raises StoreError; a command catches it around its work and returns the text instead, so the
// window only decides how to show it.
template <typename T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result Failure(QString error) { return Result(std::nullopt, std::move(error)); }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const T& Value() const { return *value_; }
    const QString& Error() const { return error_; }

private:
    Result(std::nullopt_t, QString error) : error_(std::move(error)) {}
    std::optional<T> value_;
    QString error_;
};

// A command that gives nothing back but its outcome.
class CommandResult {
public:
    CommandResult() = default;
    static CommandResult Failure(QString error) { return CommandResult(std::move(error)); }

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    const QString& Error() const { return error_; }

private:
    explicit CommandResult(QString error) : failed_(true), error_(std::move(error)) {}
    bool failed_ = false;
    QString error_;
};

// A refusal or failure of a command that is not a fault of the store (a batch not written, a subscriber
// refused): the store keeps StoreError for its own faults.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// Runs work, turning a CommandError, a StoreError or any other exception it raises into a failed result.
CommandResult Attempt(const std::function<void()>& work);

// Reports a failed result as an error message through the user interface; true when the result was good.
bool ReportFailure(const CommandResult& result);
template <typename T> bool ReportFailure(const Result<T>& result) {
    return result.Ok() || ReportFailure(CommandResult::Failure(result.Error()));
}

// Runs one command of the user: whatever it raises is reported through the user interface and the program
// carries on. Every menu and tool command goes through it, so no exception reaches the event loop. False
// when the command failed so.
bool RunCommand(const std::function<void()>& command);

} // namespace cordavo
