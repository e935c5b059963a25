// Product INI files come from data folders and discs: any bytes must parse
// without crashing or hanging.
#include "core/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TIniFile ini = TIniFile::FromBytes(bytes);
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section))
            (void)ini.ReadInteger(section, key, 0);
    }
    return 0;
}
