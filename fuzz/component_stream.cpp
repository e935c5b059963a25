// Component streams come from documents, catalogues and the clipboard: any
// bytes must either read or fail with one of the reader's own messages,
// without crashing, hanging or allocating by an unchecked length.
#include "core/ComponentStream.h"
#include "core/ComponentText.h"
#include "tests/core/ComponentSamples.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool knownMessage(const QString& message)
{
    using namespace StreamMessages;
    return message == InvalidFormat() || message == UnknownProperty() || message == InvalidPropertyValue() ||
           message == InvalidPropertyPath() || message == ReadOnlyProperty() || message == ReadError() ||
           (message.startsWith(QStringLiteral("クラス ")) && message.endsWith(QStringLiteral(" が見つかりません")));
}

template <class F>
void expectCleanFailure(F read)
{
    try {
        read();
    } catch (const EFilerError& e) {
        if (!knownMessage(e.message())) {
            std::fprintf(stderr, "unexpected message: %s\n", e.what());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        Samples::Register();
        return true;
    }();
    (void)registered;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    // By class name, into instances of every sample class, and as text.
    expectCleanFailure([&] { (void)ReadComponentRes(bytes, nullptr); });
    expectCleanFailure([&] {
        Samples::TObj obj;
        ReadComponentRes(bytes, &obj);
        (void)WriteComponentData(obj);
    });
    expectCleanFailure([&] {
        Samples::TRich rich;
        ReadComponentRes(bytes, &rich);
        (void)WriteComponentData(rich);
    });
    expectCleanFailure([&] { (void)ObjectResourceToText(bytes); });
    if (size >= 4 && bytes.startsWith("TPF0")) {
        expectCleanFailure([&] { (void)ReadComponentData(bytes, nullptr); });
        expectCleanFailure([&] { (void)ObjectBinaryToText(bytes); });
    }
    return 0;
}
