// Passwords pass through the password dialogs' strings and request blocks. What a dialog no
// longer needs is overwritten before its memory goes back, so no password lingers in freed
// memory of the process.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "platform/kernel/CString.h"

// Overwrites the text's characters with zeros and empties it.
void WipeString(CString& text);
// Overwrites the block's password field and data area; the block stays its owner's.
void WipeRequestBlock(SMIDEV_BLOCK* block);
// Overwrites the block's password field and data area, releases it and empties the pointer;
// nullptr is allowed (an owner without a block).
void WipeAndFreeRequestBlock(SMIDEV_BLOCK*& block);
