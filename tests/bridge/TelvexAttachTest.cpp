// Process attach and detach of the library: loaded at run time here, after the test has put a
// device in place, so that the open at attach and the close at detach can both be seen.
#include "bridge/TelvexApp.h"
#include "platform/kernel/Module.h"
#include "tests/support/SmiDoubles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace
{
bool DeviceFree()
{
    HANDLE h = CreateFileA(TELVEX_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

TEST(TelvexAttach, OpensTheDeviceAtAttachAndClosesItAtDetach)
{
    platform::RegisterDevice("KVLSMIDev", std::make_shared<telvex_test::RecordingSmiDevice>());
    ASSERT_TRUE(DeviceFree());

    void* library = dlopen(KVL_TELVEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    Dl_info info{};
    ASSERT_NE(dladdr(dlsym(library, "_ZN10CTelvexApp12GetLastErrorEv"), &info), 0);
    const auto instance = static_cast<HINSTANCE>(info.dli_fbase);

    EXPECT_FALSE(DeviceFree()) << "held, without sharing, from attach";
    EXPECT_TRUE(platform::ExtensionModuleLinked(instance));

    ASSERT_EQ(dlclose(library), 0);
    EXPECT_TRUE(DeviceFree()) << "closed at detach";
    EXPECT_FALSE(platform::ExtensionModuleLinked(instance));
    platform::UnregisterDevice("KVLSMIDev");
}

TEST(TelvexAttach, AttachSucceedsWithoutTheDevice)
{
    ASSERT_FALSE(platform::DeviceRegistered("KVLSMIDev"));
    void* library = dlopen(KVL_TELVEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    Dl_info info{};
    ASSERT_NE(dladdr(dlsym(library, "_ZN10CTelvexApp12GetLastErrorEv"), &info), 0);
    EXPECT_TRUE(platform::ExtensionModuleLinked(static_cast<HINSTANCE>(info.dli_fbase)));
    ASSERT_EQ(dlclose(library), 0);
}
} // namespace
