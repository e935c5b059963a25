#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A most-recent-first list of names kept under a settings key (the recent
// files of the main window, the folders of opened files). Adding a name moves
// an equal entry to the front instead of listing it twice; entries beyond
// the limit drop off the end. Every change is written at once, so a second
// window or a crash never loses or resurrects an entry.
class THistoryList {
public:
    // `keyPath` may hold macros ("$(OpenFileHistory)"); it is expanded each
    // time the list is read or written, so the list follows the frame.
    explicit THistoryList(QString keyPath, int limit = 10, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

    QStringList Items() const;
    bool IsEmpty() const { return Items().isEmpty(); }
    void Add(const QString& name);
    void Remove(const QString& name);
    void Clear();

    int Limit() const { return limit_; }
    const QString& KeyPath() const { return keyPath_; }

    // Called after every change (menus rebuild themselves).
    std::function<void()> OnChange;

private:
    void write(const QStringList& items);

    QString keyPath_;
    int limit_;
    Qt::CaseSensitivity sensitivity_;
};
