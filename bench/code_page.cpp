// Code page 932 conversion throughput, against UTF-8 conversion of the same
// text as the bound: every stored string of a document passes through it.
#include "core/CodePage.h"

#include <benchmark/benchmark.h>

namespace {

// 2,000 CRLF-ended lines that mix full-width and half-width characters, kanji, kana and ASCII.
QString sampleText()
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("ＣＤラベル「夏の思い出」ﾀｲﾄﾙ Track %1 ～ 漢字かなカナ\r\n").arg(i);
    return text;
}

void EncodeCp932(benchmark::State& state)
{
    const QString text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(CodePage::fromUnicode(text));
    // Encoding throughput counts the UTF-16 input (two bytes per QChar), the same measure as the
    // UTF-8 bound, so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(EncodeCp932);

void DecodeCp932(benchmark::State& state)
{
    const QByteArray bytes = CodePage::fromUnicode(sampleText());
    for (auto _ : state)
        benchmark::DoNotOptimize(CodePage::toUnicode(bytes));
    // Decoding counts its input bytes, which differ between the code page and UTF-8 arrays, so
    // these rates compare bytes taken in per second.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(DecodeCp932);

void EncodeUtf8Bound(benchmark::State& state)
{
    const QString text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(text.toUtf8());
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(EncodeUtf8Bound);

void DecodeUtf8Bound(benchmark::State& state)
{
    const QByteArray bytes = sampleText().toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(DecodeUtf8Bound);

}  // namespace
