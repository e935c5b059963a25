#pragma once

#include <QString>

// Failure texts that more than one place shows, each worded once. They are
// templates for Format ("%s" for the name in question).
namespace Messages {

// A file the user named is not there.
inline QString FileNotFound() { return QStringLiteral("「%s」のファイルが見つかりません"); }
// A file that exists cannot be opened for reading.
inline QString FileNotOpened() { return QStringLiteral("「%s」のファイルを開けません"); }
// A document or sheet has no paper to draw its faces on.
inline QString NoPaper() { return QStringLiteral("用紙が設定されていません"); }
// A face number beyond the paper's faces: the paper's name and the 1-based number.
inline QString NoSuchFace() { return QStringLiteral("用紙「%s」にはラベル%dがありません"); }

}  // namespace Messages
