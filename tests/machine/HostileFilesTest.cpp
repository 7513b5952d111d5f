// What the machine meets in its folder that it did not put there: links, FIFOs, a folder of
// another user or open to others' writes, a folder that is not there. Each is refused at once,
// with a reason, and nothing but the machine's own files is touched.
#include "machine/Firmware.h"
#include "machine/ImageStore.h"
#include "machine/Journal.h"
#include "machine/Status.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/Desktop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace machine;
using machinetest::MakeBlock;
using machinetest::ReadBytes;
using machinetest::TempFolder;
using machinetest::WriteBytes;
namespace fs = std::filesystem;

namespace
{
// Runs `body` in a child that an alarm ends when it waits; its exit status, or -signal.
int Bounded(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        alarm(10);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A factory-fresh image, and beside it no lock file: the folder holds the image alone.
::testing::AssertionResult MakeImage(const std::string& image)
{
    std::string error;
    if (ImageStore(image, machinetest::FastFactory())
            .Update([](MachineState&) { return true; }, error) != ImageStore::Outcome::Ok)
        return ::testing::AssertionFailure() << error;
    fs::remove(image + ".lock");
    return ::testing::AssertionSuccess();
}

enum Answers
{
    AllAnswered = 0,
    AllRefused = 1,
    Mixed = 2,
};

// A program's worth of requests on the machine at `image`, with a journal small enough to be
// trimmed, then the journal cleared as `kvlmachine journal --clear` does.
int Requests(const std::string& image)
{
    ImageStore store(image, machinetest::FastFactory());
    Journal journal(image + ".journal", 1024);
    Firmware firmware(store, &journal, Firmware::Options{PasswordCost::Minimum()});
    int answered = 0, refused = 0;
    for (int i = 0; i < 40; ++i)
    {
        auto block = MakeBlock(i % 10 == 0 ? RequestKind::WriteBrandingStatus
                                           : RequestKind::ReadMachineType);
        block[kOffsetData] = 1;
        const std::uint8_t status =
            firmware.HandleBlock(block.data(), block.size(), Transport::Device);
        ++(status == kStatusSuccess ? answered : refused);
    }
    static_cast<void>(store.WithLock(true, [&] { static_cast<void>(journal.Clear()); }));
    return refused == 0 ? AllAnswered : answered == 0 ? AllRefused : Mixed;
}
} // namespace

TEST(HostileFiles, LinksAndFifosBesideTheImageAreNeitherFollowedNorWaitedOn)
{
    struct Row
    {
        const char* name;
        const char* suffix; // of the image's path: the file put in the machine's way
        bool fifo;          // a FIFO; otherwise a link to another file of the user's
        Answers answers;
    };
    const Row rows[] = {
        {"link at the journal", ".journal", false, AllAnswered},
        {"link at the lock file", ".lock", false, AllRefused},
        {"link at the image", "", false, AllRefused},
        {"FIFO at the journal", ".journal", true, AllAnswered},
        {"FIFO at the lock file", ".lock", true, AllRefused},
        {"FIFO at the image", "", true, AllRefused},
    };
    for (const auto& row : rows)
    {
        TempFolder tmp;
        const std::string image = tmp / "machine.img";
        ASSERT_TRUE(MakeImage(image));
        // The user's other file: for the image's row a good image, so that following the link
        // would work.
        const std::string victim = tmp / "other-file";
        const std::string victimBytes =
            *row.suffix == '\0' ? ReadBytes(image) : std::string(4000, 'v') + "\n";
        WriteBytes(victim, victimBytes);
        const std::string hostile = image + row.suffix;
        fs::remove(hostile);
        if (row.fifo)
        {
            ASSERT_EQ(mkfifo(hostile.c_str(), 0600), 0) << row.name;
        }
        else
        {
            ASSERT_EQ(symlink(victim.c_str(), hostile.c_str()), 0) << row.name;
        }

        const int answers = Bounded([&] { return Requests(image); });
        EXPECT_EQ(answers, row.answers) << row.name << " (-14: it waited on the FIFO)";
        EXPECT_EQ(ReadBytes(victim), victimBytes) << row.name << ": the link's file was changed";
        if (row.fifo)
        {
            EXPECT_TRUE(fs::is_fifo(hostile)) << row.name;
        }
        else
        {
            EXPECT_TRUE(fs::is_symlink(hostile)) << row.name;
        }
        if (row.answers == AllRefused)
        {
            // The reason names the file.
            ImageStore store(image, machinetest::FastFactory());
            MachineState state;
            std::string error;
            const int refused = Bounded(
                [&]
                {
                    return store.Read(state, error) == ImageStore::Outcome::Unusable &&
                                   error.find(hostile) != std::string::npos
                               ? 0
                               : 1;
                });
            EXPECT_EQ(refused, 0) << row.name;
        }
    }
}

TEST(HostileFiles, FolderOfAnotherUserOrOpenToOthersIsRefusedAndLeftAsItIs)
{
    struct Row
    {
        const char* name;
        mode_t mode;
        bool otherOwner; // the folder is given to uid 65534 (needs root)
        bool otherGroup; // its group is gid 65534 (needs root)
    };
    const Row rows[] = {
        {"writable by others", 0777, false, false},
        {"writable by others, sticky like /tmp", 01777, false, false},
        {"writable by a group of other users", 0770, false, true},
        {"another user's", 0755, true, false},
    };
    for (const auto& row : rows)
    {
        if ((row.otherOwner || row.otherGroup) && geteuid() != 0)
            continue; // only root can give a folder away
        TempFolder tmp;
        const std::string folder = tmp / "machine";
        const std::string image = folder + "/machine.img";
        fs::create_directory(folder);
        ASSERT_TRUE(MakeImage(image));
        const std::string imageBytes = ReadBytes(image);
        ASSERT_EQ(chmod(folder.c_str(), row.mode), 0);
        if (row.otherOwner || row.otherGroup)
        {
            ASSERT_EQ(chown(folder.c_str(), row.otherOwner ? 65534 : geteuid(),
                            row.otherGroup ? 65534 : getegid()),
                      0);
        }

        EXPECT_EQ(Bounded([&] { return Requests(image); }), AllRefused) << row.name;
        ImageStore store(image, machinetest::FastFactory());
        MachineState state;
        std::string error;
        EXPECT_EQ(store.Read(state, error), ImageStore::Outcome::Unusable) << row.name;
        EXPECT_NE(error.find("folder " + folder), std::string::npos) << row.name << ": " << error;
        EXPECT_EQ(store.Update([](MachineState&) { return true; }, error),
                  ImageStore::Outcome::WriteFailed)
            << row.name;
        EXPECT_EQ(store.Create(state, true, error), ImageStore::Outcome::WriteFailed) << row.name;
        EXPECT_EQ(ReadBytes(image), imageBytes) << row.name;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"machine.img"})
            << row.name << ": a file was made in the folder";
    }
}

TEST(HostileFiles, NamedImageWhoseFolderIsMissingIsAnErrorOnlyTheDefaultPlaceIsMade)
{
    TempFolder tmp;
    const std::string image = tmp / "no/such/machine.img";
    ImageStore named(image, machinetest::FastFactory());
    MachineState state;
    std::string error;
    EXPECT_EQ(named.Read(state, error), ImageStore::Outcome::Unusable);
    EXPECT_NE(error.find(tmp / "no/such"), std::string::npos) << error;
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_EQ(named.Update([](MachineState&) { return true; }, error),
              ImageStore::Outcome::WriteFailed);
    EXPECT_EQ(named.Create(state, true, error), ImageStore::Outcome::WriteFailed);
    EXPECT_FALSE(fs::exists(tmp / "no"));

    auto options = machinetest::FastFactory();
    options.makeFolders = true;
    EXPECT_EQ(ImageStore(image, options).Read(state, error), ImageStore::Outcome::Ok) << error;
    EXPECT_TRUE(fs::is_regular_file(image));
}

// A folder the user may not write into: a write says why (permission denied), not that the lock
// file is missing; a read still works.
TEST(HostileFiles, WriteInAReadOnlyFolderSaysPermissionDenied)
{
    TempFolder tmp;
    const std::string folder = tmp / "machine";
    const std::string image = folder + "/machine.img";
    fs::create_directory(folder);
    ASSERT_TRUE(MakeImage(image));
    desktoptest::HandOver(tmp.Path());
    desktoptest::HandOver(folder);
    desktoptest::HandOver(image);
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    EXPECT_TRUE(desktoptest::RunUnprivileged(
        [&]
        {
            ImageStore store(image, machinetest::FastFactory());
            MachineState state;
            std::string why;
            const bool written =
                store.Update([](MachineState&) { return true; }, why) == ImageStore::Outcome::Ok;
            std::string ignored;
            const bool read = store.Read(state, ignored) == ImageStore::Outcome::Ok;
            return !written && read && why.find(std::strerror(EACCES)) != std::string::npos &&
                   why.find(std::strerror(ENOENT)) == std::string::npos;
        }));
    chmod(folder.c_str(), 0700);
}

// The machine's folder reached through a folder or a link that another user controls: that user
// could swap the folder between two opens, and the image, its lock and its temporary files would
// land in a folder of theirs. Such a path is refused, naming the part in the way, and nothing is
// made; a folder of one's own in a sticky folder open to all (/tmp) is fine.
TEST(HostileFiles, PathThroughAFolderOrLinkOfAnotherUserIsRefused)
{
    struct Row
    {
        const char* name;
        bool needsRoot;       // another user's file can be made only by root
        const char* through;  // the folder, under the test's, that the image path names
        const char* inTheWay; // the part the reason names ("" when the path is fine)
        std::function<void(const std::string&)> arrange; // given the test's folder
    };
    const Row rows[] = {
        {"own folder in a sticky folder open to all", false, "sticky/mine", "",
         [](const std::string& tmp)
         {
             fs::create_directory(tmp + "/sticky");
             chmod((tmp + "/sticky").c_str(), 01777);
             fs::create_directory(tmp + "/sticky/mine");
         }},
        {"folder open to others on the way", false, "open/mine", "/open ",
         [](const std::string& tmp)
         {
             fs::create_directory(tmp + "/open");
             chmod((tmp + "/open").c_str(), 0777);
             fs::create_directory(tmp + "/open/mine");
         }},
        {"another user's link in a sticky folder", true, "sticky/link", "/sticky/link ",
         [](const std::string& tmp)
         {
             fs::create_directory(tmp + "/sticky");
             chmod((tmp + "/sticky").c_str(), 01777);
             fs::create_directory(tmp + "/mine");
             fs::create_directory_symlink(tmp + "/mine", tmp + "/sticky/link");
             ASSERT_EQ(lchown((tmp + "/sticky/link").c_str(), 65534, 65534), 0);
         }},
        {"another user's folder on the way", true, "theirs/mine", "/theirs ",
         [](const std::string& tmp)
         {
             fs::create_directory(tmp + "/theirs");
             fs::create_directory(tmp + "/theirs/mine");
             ASSERT_EQ(chown((tmp + "/theirs").c_str(), 65534, 65534), 0);
         }},
    };
    for (const Row& row : rows)
    {
        if (row.needsRoot && geteuid() != 0)
            continue; // an ordinary user cannot give a file to another user
        TempFolder tmp;
        row.arrange(tmp.Path());
        const std::string image = tmp / (std::string(row.through) + "/machine.img");
        ImageStore store(image, machinetest::FastFactory());
        MachineState state;
        std::string error;
        const auto outcome = store.Update([](MachineState&) { return true; }, error);
        if (*row.inTheWay == '\0')
        {
            EXPECT_EQ(outcome, ImageStore::Outcome::Ok) << row.name << ": " << error;
            continue;
        }
        EXPECT_EQ(outcome, ImageStore::Outcome::WriteFailed) << row.name;
        EXPECT_NE(error.find(tmp.Path() + row.inTheWay), std::string::npos)
            << row.name << ": " << error;
        EXPECT_EQ(store.Read(state, error), ImageStore::Outcome::Unusable) << row.name;
        for (const auto& entry : fs::recursive_directory_iterator(tmp.Path()))
            EXPECT_FALSE(entry.is_regular_file()) << row.name << ": made " << entry.path();
    }
}

namespace
{
// Swaps the machine's folder for another one when the first temporary file is about to be made:
// the moment between the check and the write that a path resolved again would fall into.
class SwapFolderAtCreate : public DiskHook
{
public:
    SwapFolderAtCreate(std::string folder, std::string moved, std::string other)
        : folder_(std::move(folder)), moved_(std::move(moved)), other_(std::move(other))
    {
        SetDiskHook(this);
    }
    ~SwapFolderAtCreate() override { SetDiskHook(nullptr); }
    int Before(const DiskCall& call) override
    {
        if (!swapped && call.kind == DiskCallKind::Create &&
            call.path.find(".tmp-") != std::string::npos)
        {
            swapped = rename(folder_.c_str(), moved_.c_str()) == 0 &&
                      rename(other_.c_str(), folder_.c_str()) == 0;
        }
        return 0;
    }
    void After(const DiskCall&) override {}
    bool swapped = false;

private:
    std::string folder_, moved_, other_;
};
} // namespace

// The folder is opened once, when the lock is taken, and everything of the write is made
// relative to it: a folder put in its place meanwhile gets nothing, and the write lands in the
// folder that was checked and locked.
TEST(HostileFiles, AFolderSwappedDuringAWriteGetsNothing)
{
    TempFolder tmp;
    const std::string folder = tmp / "machine";
    fs::create_directory(folder);
    ASSERT_TRUE(MakeImage(folder + "/machine.img"));
    fs::create_directory(tmp / "other");
    ImageStore store(folder + "/machine.img", machinetest::FastFactory());
    std::string error;
    {
        SwapFolderAtCreate swap(folder, tmp / "moved", tmp / "other");
        EXPECT_EQ(store.Update(
                      [](MachineState& s)
                      {
                          s.machineType = 7;
                          return true;
                      },
                      error),
                  ImageStore::Outcome::Ok)
            << error;
        ASSERT_TRUE(swap.swapped);
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "the folder put in the machine's place got a file";
    MachineState state;
    EXPECT_EQ(ImageStore(tmp / "moved/machine.img", machinetest::FastFactory()).Read(state, error),
              ImageStore::Outcome::Ok)
        << error;
    EXPECT_EQ(state.machineType, 7);
}
