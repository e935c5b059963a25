/*
 * Turns compound file result codes into exceptions whose message reads "subject: text (0xCODE)".
 * SysErrorMessage picks a Japanese text for each known StgResult code and a generic one otherwise,
 * and the constructor builds the message through composeMessage while keeping the raw code for
 * ErrorCode.
 */
#include "core/OleSysError.h"

QString EOleSysError::SysErrorMessage(uint32_t code)
{
    switch (code) {
    case StgResult::InvalidFunction: return QStringLiteral("この操作は実行できません。");
    case StgResult::FileNotFound: return QStringLiteral("要素が見つかりません。");
    case StgResult::PathNotFound: return QStringLiteral("パスが見つかりません。");
    case StgResult::AccessDenied: return QStringLiteral("アクセスが拒否されました。");
    case StgResult::InsufficientMemory: return QStringLiteral("メモリが不足しています。");
    case StgResult::WriteFault: return QStringLiteral("書き込みに失敗しました。");
    case StgResult::ReadFault: return QStringLiteral("読み込みに失敗しました。");
    case StgResult::ShareViolation: return QStringLiteral("ファイルは他のプログラムで使用中です。");
    case StgResult::LockViolation: return QStringLiteral("ファイルはロックされています。");
    case StgResult::FileAlreadyExists: return QStringLiteral("同じ名前の要素が既に存在します。");
    case StgResult::InvalidParameter: return QStringLiteral("パラメータが正しくありません。");
    case StgResult::MediumFull: return QStringLiteral("ディスクの空き容量が不足しています。");
    case StgResult::InvalidHeader: return QStringLiteral("複合ファイルではありません。");
    case StgResult::InvalidName: return QStringLiteral("名前が正しくありません。");
    case StgResult::InvalidFlag: return QStringLiteral("アクセスモードが正しくありません。");
    case StgResult::Reverted: return QStringLiteral("要素は既に削除されています。");
    case StgResult::DocFileCorrupt: return QStringLiteral("複合ファイルが壊れています。");
    case StgResult::DocFileTooLarge: return QStringLiteral("複合ファイルが大きすぎます。");
    // Any unlisted code, StgResult::Ok included, gets this generic text.
    default: return QStringLiteral("複合ファイルの操作に失敗しました。");
    }
}

static QString composeMessage(uint32_t code, const QString& subject)
{
    QString text = EOleSysError::SysErrorMessage(code);
    if (!subject.isEmpty())
        text = QStringLiteral("%1: %2").arg(subject, text);
    // The code is upper-case hex padded to eight digits, so FileNotFound with subject "Doc" gives
    // "Doc: 要素が見つかりません。 (0x80030002)".
    return text + QStringLiteral(" (0x%1)").arg(QString::number(code, 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

EOleSysError::EOleSysError(uint32_t errorCode, const QString& subject)
    : Exception(composeMessage(errorCode, subject)), errorCode_(errorCode)
{
}
