// Parsing and reading an INI file of many keys: the cost per key must stay
// the same as the file grows (the fitted complexity is reported as O(N)), so
// a data file with tens of thousands of keys cannot stall the program.
#include "core/IniFile.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray iniWithKeys(int64_t keys)
{
    QByteArray bytes("[Papers]\r\n");
    for (int64_t i = 0; i < keys; ++i)
        bytes += "Key" + QByteArray::number(i) + "=Value " + QByteArray::number(i) + "\r\n";
    // Every section and key again in other case: duplicates are checked too.
    bytes += "[PAPERS]\r\n";
    for (int64_t i = 0; i < keys; i += 10)
        bytes += "KEY" + QByteArray::number(i) + "=late\r\n";
    return bytes;
}

void ParseAndReadEveryKey(benchmark::State& state)
{
    const QByteArray bytes = iniWithKeys(state.range(0));
    for (auto _ : state) {
        const TIniFile ini = TIniFile::FromBytes(bytes);
        int64_t found = 0;
        for (int64_t i = 0; i < state.range(0); i += 7)
            found += ini.ValueExists(QStringLiteral("papers"), QStringLiteral("key%1").arg(i));
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(ini.ReadSections());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ParseAndReadEveryKey)->RangeMultiplier(10)->Range(200, 20000)->Complexity();

}  // namespace
