#pragma once

#include <QString>

// The proxy password lives in the desktop keyring, never in the settings
// file. Where no keyring service runs (a bare session, a server), it falls
// back to a file readable only by the user in the settings folder.
namespace ProxyPassword {

QString Read();
// An empty password removes the stored one.
void Write(const QString& password);

// The fallback file's path.
QString FallbackFile();

}  // namespace ProxyPassword
