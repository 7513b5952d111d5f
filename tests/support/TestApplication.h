// The Qt application of a UI test: one per process, made on first use, with the style the
// program gets from its main.
#pragma once

class QApplication;

namespace kvltest
{
QApplication& TestApplication();
} // namespace kvltest
