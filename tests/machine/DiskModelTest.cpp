// What the disk model of the crash tests promises (tests/machine/DiskModel.h), on calls given to
// it directly: what a cut after a write, a sync, a rename or a folder's sync may leave. The
// power-cut test trusts these states to be all a disk may keep, and no more than it promises.
#include "tests/machine/DiskModel.h"
#include "tests/machine/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using machine::DiskCallKind;
using machinetest::DiskModel;
using machinetest::Files;
using machinetest::Recorded;
using machinetest::TempFolder;

// A file the calls make, by an inode number no file of the folder has.
constexpr ino_t kNewFile = 0x7fff0001;

class DiskModelTest : public ::testing::Test
{
protected:
    void SetUp() override { machinetest::WriteBytes(root / "image", "old"); }

    ino_t Inode(const std::string& path) const
    {
        struct stat st
        {
        };
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }
    std::string Path(const std::string& name) const { return root / name; }

    Recorded Create(const std::string& name) const
    {
        return {DiskCallKind::Create, Path(name), {}, kNewFile, 0, {}};
    }
    Recorded Write(ino_t file, off_t offset, const std::string& bytes) const
    {
        return {DiskCallKind::Write, {}, {}, file, offset, bytes};
    }
    Recorded SyncFile(ino_t file) const { return {DiskCallKind::SyncFile, {}, {}, file, 0, {}}; }
    Recorded SyncFolder() const
    {
        return {DiskCallKind::SyncFolder, root.Path(), {}, Inode(root.Path()), 0, {}};
    }
    Recorded Rename(const std::string& from, const std::string& to) const
    {
        return {DiskCallKind::Rename, Path(from), Path(to), 0, 0, {}};
    }

    // Every state a cut after all the calls may leave, in the weak model.
    std::set<Files> WeakAfter(const std::vector<Recorded>& calls) const
    {
        DiskModel model(root.Path());
        model.Replay(calls);
        bool sampled = true;
        const std::vector<Files> states = model.Weak(model.Events(), sampled);
        EXPECT_FALSE(sampled);
        return std::set<Files>(states.begin(), states.end());
    }

    TempFolder root;
};

std::string Show(const std::set<Files>& states)
{
    std::string text;
    for (const Files& files : states)
    {
        text += "{";
        for (const auto& [path, data] : files)
            text += " " + path + ":" + std::to_string(data.size()) + " bytes";
        text += " }\n";
    }
    return text;
}

// Data written and not synced may be lost, but only in whole 4 KiB pieces from its end; the
// folder entry of a file not synced may be lost whatever its data.
TEST_F(DiskModelTest, UnsyncedDataIsLostInWholePiecesFromItsEnd)
{
    const std::string data(10000, 'a'); // pieces of 4096, 4096 and 1808 bytes
    const std::set<Files> states = WeakAfter({Create("new"), Write(kNewFile, 0, data)});
    const std::set<Files> expected = {
        {{"image", "old"}},
        {{"image", "old"}, {"new", ""}},
        {{"image", "old"}, {"new", data.substr(0, 4096)}},
        {{"image", "old"}, {"new", data.substr(0, 8192)}},
        {{"image", "old"}, {"new", data}},
    };
    EXPECT_EQ(states, expected) << Show(states);
}

// A sync of the file and one of its folder: nothing is lost.
TEST_F(DiskModelTest, WhatWasSyncedSurvives)
{
    const std::set<Files> states =
        WeakAfter({Create("new"), Write(kNewFile, 0, "data"), SyncFile(kNewFile), SyncFolder()});
    EXPECT_EQ(states, (std::set<Files>{{{"image", "old"}, {"new", "data"}}})) << Show(states);
}

// A replace through a synced file: before the folder's sync the old image or the new one (the
// temporary name may stay), never a mixture; after it, only the new one.
TEST_F(DiskModelTest, RenameOfASyncedFileIsWholeAndLastsOnceTheFolderIsSynced)
{
    const std::vector<Recorded> replace = {Create("image.tmp"), Write(kNewFile, 0, "new"),
                                           SyncFile(kNewFile), Rename("image.tmp", "image")};
    const std::set<Files> before = WeakAfter(replace);
    std::set<std::string> images;
    for (const Files& files : before)
        images.insert(files.at("image"));
    EXPECT_EQ(images, (std::set<std::string>{"old", "new"})) << Show(before);

    std::vector<Recorded> synced = replace;
    synced.push_back(SyncFolder());
    const std::set<Files> after = WeakAfter(synced);
    EXPECT_EQ(after, (std::set<Files>{{{"image", "new"}}})) << Show(after);
}

// Files and folders are kept apart: without the file's sync, the rename may outlive its data, and
// the image is then empty or cut short. This is why a replace syncs the file before the rename.
TEST_F(DiskModelTest, RenameMayOutliveTheDataOfAnUnsyncedFile)
{
    const std::string data(5000, 'n');
    const std::set<Files> states = WeakAfter({Create("image.tmp"), Write(kNewFile, 0, data),
                                              Rename("image.tmp", "image"), SyncFolder()});
    std::set<std::string> images;
    for (const Files& files : states)
        images.insert(files.at("image"));
    EXPECT_EQ(images, (std::set<std::string>{"", data.substr(0, 4096), data})) << Show(states);
}

// The ordered model keeps the calls before the cut, in order, and of the write at the cut the
// pieces asked for; an old file written in place changes from its first piece.
TEST_F(DiskModelTest, OrderedCutKeepsTheCallsBeforeItAndPiecesOfTheWriteAtIt)
{
    const ino_t image = Inode(Path("image"));
    const std::string data(6000, 'w');
    DiskModel model(root.Path());
    model.Replay({Write(image, 4000, data), SyncFile(image), Create("next")});
    ASSERT_EQ(model.Events(), 3u);
    // 4000..4095, 4096..8191, 8192..9999: cut at the file's 4 KiB boundaries.
    EXPECT_EQ(model.PiecesOf(0), 3u);
    EXPECT_EQ(model.PiecesOf(1), 0u);

    std::string grown = "old";
    grown.resize(4000);
    EXPECT_EQ(model.Ordered(0, 0), (Files{{"image", "old"}}));
    EXPECT_EQ(model.Ordered(0, 1), (Files{{"image", grown + data.substr(0, 96)}}));
    EXPECT_EQ(model.Ordered(0, 2), (Files{{"image", grown + data.substr(0, 96 + 4096)}}));
    EXPECT_EQ(model.Ordered(2, 0), (Files{{"image", grown + data}}));
    EXPECT_EQ(model.Ordered(3, 0), (Files{{"image", grown + data}, {"next", ""}}));
}
} // namespace
