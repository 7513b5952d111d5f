#include "platform/kernel/File.h"

// Out of line so that the class's type information lives in the platform library, as the
// class library's does, and every module sees one CFile.
CFile::CFile() = default;
CFile::~CFile() = default;
