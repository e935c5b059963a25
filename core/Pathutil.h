#pragma once

#include "core/Exception.h"

#include <QString>
#include <QStringList>

VELMORA_DECLARE_EXCEPTION(EPathUtil, Exception);

// Resolves `relative` against `base`, both made of components separated by
// "\". "." is skipped, ".." goes up one component, and a relative path that
// starts with "\" starts again from the top. The result keeps a leading "\"
// only when `base` has one. Raises EPathUtil when ".." climbs above the top.
QString CombinePath(const QString& base, const QString& relative);

// The components of a path, without empty ones.
QStringList SplitPath(const QString& path);
