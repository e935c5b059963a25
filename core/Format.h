#pragma once

#include "core/Exception.h"

#include <QString>
#include <initializer_list>
#include <variant>

VELMORA_DECLARE_EXCEPTION(EConvertError, Exception);

// One argument of Format: text, a whole number or a floating-point number.
class FormatArg {
public:
    FormatArg(const QString& s) : value_(s) {}
    FormatArg(const char* s) : value_(QString::fromUtf8(s)) {}
    FormatArg(int v) : value_(static_cast<qint64>(v)) {}
    FormatArg(unsigned v) : value_(static_cast<qint64>(v)) {}
    FormatArg(long v) : value_(static_cast<qint64>(v)) {}
    FormatArg(long long v) : value_(static_cast<qint64>(v)) {}
    FormatArg(double v) : value_(v) {}

    const std::variant<QString, qint64, double>& value() const { return value_; }

private:
    std::variant<QString, qint64, double> value_;
};

// Fills the arguments into a message template in the program's format
// language: "%" [index ":"] ["-"] [width] ["." precision] type, with the
// types d, u, x, s, f, e, g, n, m and "%%" for a percent sign. Arguments are
// inserted as they are and never scanned for directives, so a file or sheet
// name may safely contain "%" or "$(". A template that asks for a missing or
// mismatched argument raises EConvertError.
QString Format(const QString& pattern, std::initializer_list<FormatArg> args);
QString Format(const QString& pattern, const QList<FormatArg>& args);
