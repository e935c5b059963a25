#include "core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The process's file creation mask. umask() can only be read by setting it,
// which would change it for a moment under every other thread, so the
// kernel's report is read instead (once: nothing here changes it).
mode_t processUmask()
{
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            while (!status.atEnd()) {
                const QByteArray line = status.readLine(256);
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok && value <= 0777)
                        return mode_t(value);
                    break;
                }
            }
        }
        return mode_t(022);
    }();
    return mask;
}

// A name beside the target for the new file: a dot file in the same folder,
// so the rename stays on one file system and a leftover does not look like a
// document.
QByteArray asidePattern(const QString& target)
{
    const QFileInfo info(target);
    return encoded(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
}

// Gives an unnamed file a unique name beside the target; false when the
// system refuses (the caller then copies it out instead).
bool linkUnnamed(int fd, const QString& target, QByteArray& name)
{
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = asidePattern(target);
        name.chop(6);
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int i = 0; i < 6; ++i)
            name.append(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc, a process allowed to may link the descriptor itself.
        if (errno != EEXIST && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Copies everything written to an unnamed file into a named one.
bool copyOut(int from, int to)
{
    char buffer[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
        at += n;
    }
}

}  // namespace

AtomicFile::AtomicFile(const QString& target, TAccess access)
    : target_(QFileInfo(target).absoluteFilePath()), access_(access)
{
    // Saving through a link replaces the file it points to, not the link.
    const QFileInfo link(target_);
    if (link.isSymLink() && link.exists())
        target_ = link.canonicalFilePath();
    // The new file has no name until it is complete, where the file system
    // allows it: a save that is killed half-way leaves nothing behind. A
    // named file beside the target does the same job elsewhere.
    fd_ = ::open(encoded(QFileInfo(target_).absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        return;
    QByteArray pattern = asidePattern(target_);
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw EAtomicFile(QStringLiteral("%1: %2").arg(target_, errnoText(errno)));
    temporary_ = QFile::decodeName(pattern);
}

AtomicFile::~AtomicFile()
{
    if (!committed_)
        Discard();
}

void AtomicFile::Write(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EAtomicFile(QStringLiteral("%1: %2").arg(target_, errnoText(errno)));
        }
        p += n;
        left -= n;
    }
}

void AtomicFile::Commit()
{
    if (committed_ || fd_ < 0)
        throw EAtomicFile(QStringLiteral("%1: already committed").arg(target_));
    const QByteArray targetName = encoded(target_);
    struct stat old {};
    mode_t mode;
    if (access_ == OwnerOnly) {
        mode = 0600;  // as mkostemp created it
    } else if (::stat(targetName.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
        // Keeps the owner where allowed (saving someone else's file as root);
        // otherwise the file belongs to whoever saved it, as a new file would.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
        }
    } else {
        mode = 0666 & ~processUmask();
    }
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
        const int err = errno;
        Discard();
        throw EAtomicFile(QStringLiteral("%1: %2").arg(target_, errnoText(err)));
    }
    if (temporary_.isEmpty())
        nameUnnamed(mode);
    ::close(fd_);
    fd_ = -1;
    if (::rename(encoded(temporary_).constData(), targetName.constData()) != 0) {
        const int err = errno;
        Discard();
        throw EAtomicFile(QStringLiteral("%1: %2").arg(target_, errnoText(err)));
    }
    committed_ = true;
    // The rename itself must reach the disk too, or a crash could bring back
    // the old name pointing at the old content.
    const int dir = ::open(encoded(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void AtomicFile::nameUnnamed(mode_t mode)
{
    QByteArray name;
    if (linkUnnamed(fd_, target_, name)) {
        temporary_ = QFile::decodeName(name);
        return;
    }
    // No way to name it: copy what was written into a named file.
    QByteArray pattern = asidePattern(target_);
    const int named = mkostemp(pattern.data(), O_CLOEXEC);
    if (named < 0) {
        const int err = errno;
        Discard();
        throw EAtomicFile(QStringLiteral("%1: %2").arg(target_, errnoText(err)));
    }
    temporary_ = QFile::decodeName(pattern);
    const bool copied = copyOut(fd_, named) && ::fchmod(named, mode) == 0 && ::fsync(named) == 0;
    const int err = errno;
    ::close(fd_);
    fd_ = named;
    if (!copied) {
        Discard();
        throw EAtomicFile(QStringLiteral("%1: %2").arg(target_, errnoText(err)));
    }
}

void AtomicFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!committed_ && !temporary_.isEmpty()) {
        ::unlink(encoded(temporary_).constData());
        temporary_.clear();
    }
}

void AtomicFile::WriteAll(const QString& target, const QByteArray& bytes, TAccess access)
{
    AtomicFile file(target, access);
    file.Write(bytes);
    file.Commit();
}
