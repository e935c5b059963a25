#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The root of every failure the program raises. It carries the message that is
// shown to the user as it stands; every E... class derives from it.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The text of any failure as the user is shown it: our own message as it
// stands, or the library's description of a standard exception.
inline QString ExceptionMessage(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// Declares an exception class deriving from Base that only carries a message.
#define VELMORA_DECLARE_EXCEPTION(Name, Base)   \
    class Name : public Base {                  \
    public:                                     \
        using Base::Base;                       \
    }

// A stored object turned out to be of a class other than the one its place
// requires.
class EInvalidCast : public Exception {
public:
    EInvalidCast() : Exception(DefaultMessage()) {}
    using Exception::Exception;
    static QString DefaultMessage() { return QStringLiteral("Invalid class typecast"); }
};

// An index or value outside the range its place allows.
class ERangeError : public Exception {
public:
    ERangeError() : Exception(DefaultMessage()) {}
    using Exception::Exception;
    static QString DefaultMessage() { return QStringLiteral("Range check error"); }
};
