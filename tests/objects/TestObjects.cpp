/*
 * Registers the persistent properties of the two test object kinds.
 */
#include "tests/objects/TestObjects.h"

VELMORA_PROPERTIES(TTestBox, TLORectBase)
{
    d.Integer("Angle", &TTestBox::GetAngle, &TTestBox::SetAngle).Default(0);
}

VELMORA_PROPERTIES(TTestNote, TComponent)
{
    d.String("Text", &TTestNote::Text);
}
