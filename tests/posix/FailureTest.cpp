#include "posix/Failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using kvl::Failure;
using kvl::Result;

// A step that fails as a file open does, for a caller to put in context.
Result<int> Open(bool exists)
{
    if (!exists)
        return Failure::FromErrno("cannot open", ENOENT);
    return 7;
}

// Contexts go in front, the outermost first, and the code stays what the system said.
TEST(Failure, ContextGoesInFrontAndTheCodeStays)
{
    auto opened = Open(false);
    ASSERT_FALSE(opened);
    std::move(opened).Within("lock file /m/x.lock: ").Within("machine image /m/x: ");
    EXPECT_EQ(opened.Error().Message(), std::string("machine image /m/x: lock file /m/x.lock: "
                                                    "cannot open: ") +
                                            std::strerror(ENOENT));
    EXPECT_EQ(opened.Error().Code(), ENOENT);

    Result<> done = Failure("may be written by its group", EPERM);
    done.Within("folder /m: ");
    EXPECT_EQ(done.Error().Message(), "folder /m: may be written by its group");
    EXPECT_EQ(done.Error().Code(), EPERM);

    EXPECT_EQ(Failure::FromErrno("", EACCES).Message(), std::strerror(EACCES))
        << "no context: the system's text alone";
    EXPECT_EQ(Failure("too large").Code(), 0) << "no system call failed";
}

// A success carries its value (one that can only move, too) and takes no context.
TEST(Failure, ASuccessHoldsItsValueAndIgnoresContext)
{
    auto opened = Open(true).Within("never said: ");
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, 7);

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    ASSERT_TRUE(owned.Ok());
    const std::unique_ptr<int> taken = std::move(owned).Value();
    EXPECT_EQ(*taken, 5);

    Result<> nothing;
    EXPECT_TRUE(nothing.Within("never said: "));
}
} // namespace
