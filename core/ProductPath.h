#pragma once

#include <QString>

// Product data refers to its files with Windows paths ("Data\Template\Template.dat")
// in any letter case. These resolve such a path below a folder of this file
// system, component by component and without regard to case. A component
// holding "*" or "?" is a pattern; the first match in name order is taken.
// "." is skipped; ".." is refused, so a product path never leaves its folder,
// unless the caller allows it (playlists name their files relative to the
// list's own folder, upwards too).
namespace ProductPath {

// The existing path the relative path names below the base folder, or an
// empty string when there is none.
QString Resolve(const QString& baseDir, const QString& relativePath, bool allowParent = false);

// The relative path with "/" separators joined to the base, without looking
// at the file system.
QString Join(const QString& baseDir, const QString& relativePath);

}  // namespace ProductPath
