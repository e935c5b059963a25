/*
 * Describes the stored properties of the test object kinds and registers each kind so a document
 * can create it from its class name.
 */
#include "tests/document/DocumentObjects.h"

VELMORA_PROPERTIES(TDocBox, TLORectBase) {}

VELMORA_PROPERTIES(TDocDate, TDocBox)
{
    d.Float("Date", &TDocDate::Date);
    d.Enum("UpdateFlag", &TDocDate::UpdateFlag, {"dufNo", "dufOpen", "dufPrint", "dufSave"});
}

// Stored under the name TLOBackImage, so streams that name that class are read into this one.
VELMORA_PROPERTIES_NAMED(TDocBackImage, TDocBox, "TLOBackImage")
{
    d.Bool("Blank", &TDocBackImage::Blank);
}

VELMORA_PROPERTIES_NAMED(TDocBackImage2004, TDocBackImage, "TLOBackImage2004") {}

void TDocBackImage::assignProperties(const TDrawObject& source)
{
    TDocBox::assignProperties(source);
    if (const auto* other = dynamic_cast<const TDocBackImage*>(&source))
        Blank = other->Blank;
}

void RegisterDocumentObjects()
{
    RegisterClass(TDocBox::StaticClass());
    RegisterClass(TDocDate::StaticClass());
    RegisterClass(TDocBackImage::StaticClass());
    RegisterClass(TDocBackImage2004::StaticClass());
}
