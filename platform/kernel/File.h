// CFile: the class library's file object. The program's library names it in one member that
// takes a file and writes nothing to it, so only the object itself exists here.
#pragma once

class CFile
{
public:
    CFile();
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
};
