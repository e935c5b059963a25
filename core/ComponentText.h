#pragma once

// The readable text form of component streams, as used by `velmora-cli dump`
// and in tests:
//
//   object Name: TClass
//     Prop = 12
//     Caption = 'it''s'#13#10'two lines'
//     Style = [fsBold, fsItalic]
//     Items = <
//       item
//         Value = 1
//       end>
//     Lines.Strings = (
//       'first'
//     )
//     Picture.Data = {
//       0754536F6D65...
//     }
//     object Child: TChildClass
//     end
//   end
//
// Text is decoded from its code page and shown as it reads; control
// characters appear as #n. Floating-point values show 21 significant digits.
// No class needs to be known: the stream alone is enough.

#include "core/CodePage.h"

#include <QByteArrayView>
#include <QString>

// Converts component data ("TPF0" and a root record). `consumed`, when
// given, receives the number of bytes used. Malformed data fails with the
// reader's messages.
QString ObjectBinaryToText(QByteArrayView data, int codePage = CodePage::Japanese, qsizetype* consumed = nullptr);

// The same after a resource header.
QString ObjectResourceToText(QByteArrayView data, int codePage = CodePage::Japanese, qsizetype* consumed = nullptr);
