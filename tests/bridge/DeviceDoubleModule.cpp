// A machine module that publishes the recording SMI device, so that the device is there when
// the platform loads its machine at process start, before Telvex opens the device at attach.
#include "tests/support/SmiDoubles.h"

#include <memory>

namespace
{
std::shared_ptr<telvex_test::RecordingSmiDevice>& Device()
{
    static auto device = std::make_shared<telvex_test::RecordingSmiDevice>();
    return device;
}
} // namespace

extern "C" __attribute__((visibility("default"))) int KvlDriverEntry(const char* imagePath)
{
    (void)imagePath;
    platform::RegisterDevice("KVLSMIDev", Device());
    return 0;
}

extern "C" __attribute__((visibility("default"))) void KvlDriverUnload() {}

// For the test: the device the library talks to.
extern "C" __attribute__((visibility("default"))) telvex_test::RecordingSmiDevice*
TelvexTestDevice()
{
    return Device().get();
}
