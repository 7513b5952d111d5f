// The wait cursor (the application's override cursor), nested: each begin needs one end.
#pragma once

class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

void BeginWaitCursor();
void EndWaitCursor();
void RestoreWaitCursor();

namespace platform
{
// How many levels of wait cursor are active (0: the normal cursor), for tests.
int WaitCursorDepth();
} // namespace platform
