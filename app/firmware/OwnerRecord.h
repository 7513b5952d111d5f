// The owner details record: how the owner's name, address and telephone number are stored in
// the firmware, laid out as the lines of its power-on screen in the OEM character set.
//
//   colour | rule | CR LF | name | CR LF | address | CR LF | telephone | CR LF | rule | NUL
//
// The rule is N bytes of 0xC4, N the length of the longest field; an empty field's line holds
// one space.
#pragma once

#include "platform/kernel/CString.h"
#include "platform/kernel/Win32Types.h"

// The page's defaults: what an empty record gives.
#define OWNER_DEFAULT_COLOUR 15

struct OwnerDetails
{
    BYTE colour = OWNER_DEFAULT_COLOUR;
    CString name;
    CString address;
    CString telephone;
};

// Builds the record (without its NUL, which the write request adds) from the page's ANSI
// fields. The fields are single lines of at most 78 characters, as the page takes them.
CString BuildOwnerRecord(BYTE colour, const CString& name, const CString& address,
                         const CString& telephone);

// Splits a stored record back into the colour and the three ANSI fields. The record ends at its
// first NUL; nothing after it is read. Fields whose line the text does not reach are empty.
OwnerDetails SplitOwnerRecord(const CString& record);
