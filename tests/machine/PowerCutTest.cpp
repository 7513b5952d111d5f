// The machine's files after a power cut. Each operation of the machine runs once with its disk
// calls recorded; the disk model (tests/machine/DiskModel.h: ordered and weak, what each keeps)
// then builds every state that a power cut during or after the operation may leave, writes each
// out to a folder of its own, loads it with the machine's own loader and makes the next request
// on it.
//
// Every state must hold the old image or the new one (nothing between), the new one once the
// operation has returned; the journal keeps whole lines, loses at most the lines not yet synced,
// and the next request's line is kept whole. A second test leaves each sync out in turn and
// expects a violation: it shows that the enumeration can fail.
#include "machine/Firmware.h"
#include "machine/ImageFormat.h"
#include "machine/ImageStore.h"
#include "machine/Journal.h"
#include "machine/Status.h"
#include "machine/tool/Commands.h"
#include "tests/machine/DiskModel.h"
#include "tests/machine/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

using namespace machine;
using machinetest::DiskModel;
using machinetest::Files;
using machinetest::kBlock;
using machinetest::ReadBytes;
using machinetest::Recorder;
using machinetest::ScopedHook;
using machinetest::TempFolder;
using machinetest::WriteBytes;

namespace
{
// Whole journal lines of `size` bytes in all (at least five lines' worth), so that the next line
// appended straddles a 4 KiB boundary where the test wants it.
std::string JournalOfSize(std::size_t size)
{
    const auto line = [](long pid, std::size_t requestLength)
    {
        return Journal::FormatLine(JournalEntry{"2026-12-16T10:00:00.000Z", pid, "device",
                                                std::string(requestLength, 'R'), 0x10, 0x04, 0x00});
    };
    const std::size_t shortest = line(1000, 1).size();
    const std::size_t longest = line(1000, 31).size();
    const std::size_t count = (size + longest - 1) / longest;
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t length = (size - text.size()) / (count - i);
        text += line(1000 + static_cast<long>(i), 1 + length - shortest);
    }
    EXPECT_EQ(text.size(), size);
    return text;
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The machine of one process: store, journal and handler.
struct Machine
{
    Machine(const std::string& image, bool sync, bool makeFolders)
        : store(image, Options(sync, makeFolders)), journal(image + ".journal", 256 * 1024, sync),
          firmware(store, &journal, Firmware::Options{PasswordCost::Minimum()})
    {
    }
    static ImageStore::Options Options(bool sync, bool makeFolders)
    {
        auto options = machinetest::FastFactory();
        options.sync = sync;
        options.makeFolders = makeFolders;
        return options;
    }
    std::uint8_t Request(RequestKind kind, const std::string& text = {})
    {
        auto block = machinetest::MakeBlock(kind, "");
        machinetest::SetText(block.data(), text);
        return firmware.HandleBlock(block.data(), block.size(), Transport::Device);
    }
    ImageStore store;
    Journal journal;
    Firmware firmware;
};

MachineState FactoryState()
{
    MachineState state;
    FactorySettings settings;
    settings.cost = PasswordCost::Minimum();
    const auto made = MakeFactoryState(settings, state);
    EXPECT_TRUE(made) << made.Error().Message();
    return state;
}

void MakeImage(const std::string& image, const std::function<void(MachineState&)>& change = {})
{
    MachineState state = FactoryState();
    if (change)
        change(state);
    std::string error;
    ASSERT_EQ(ImageStore(image, Machine::Options(false, false)).Create(state, true, error),
              ImageStore::Outcome::Ok)
        << error;
}

struct Operation
{
    std::string name;
    std::function<void(const std::string& root)> setup;
    // The operation itself, on the image at this path.
    std::function<void(const std::string& image)> run;
    std::string image = "machine.img"; // under the test's folder
    bool makeFolders = false;          // the default place
    // The journal is replaced (trim, clear), not appended to: it is the old one or the new one.
    bool journalReplaced = false;
    // Once the operation has returned, only the new journal may be found (clear).
    bool journalLasts = false;
    // Syncs whose loss breaks nothing promised (by their number among the operation's syncs).
    std::set<int> syncsNotNeeded = {};
};

std::vector<Operation> Operations()
{
    const auto request = [](RequestKind kind, const std::string& text, bool makeFolders)
    {
        return [=](const std::string& image)
        {
            Machine machine(image, true, makeFolders);
            EXPECT_EQ(machine.Request(kind, text), kStatusSuccess);
        };
    };
    // kvlmachine init: a factory-fresh image (its password hashed at the minimum cost here).
    const auto init = [](bool force)
    {
        return [force](const std::string& image)
        {
            std::string error;
            EXPECT_EQ(ImageStore(image, Machine::Options(true, false))
                          .Create(FactoryState(), force, error),
                      ImageStore::Outcome::Ok)
                << error;
        };
    };
    const auto imageAndJournal = [](std::size_t journalSize)
    {
        return [journalSize](const std::string& root)
        {
            MakeImage(root + "/machine.img");
            WriteBytes(root + "/machine.img.journal", JournalOfSize(journalSize));
        };
    };
    const auto nothing = [](const std::string&) {};

    std::vector<Operation> operations;
    // The journal's next line starts 14 bytes before a 4 KiB boundary: a cut there leaves a
    // piece of its time.
    operations.push_back({"a write request", imageAndJournal(kBlock - 14),
                          request(RequestKind::WriteBrandingText, "\x04\r\nAda Byron\r\n", false)});
    operations.push_back({"init", nothing, init(false)});
    operations.push_back({"init --force",
                          [](const std::string& root)
                          {
                              MakeImage(root + "/machine.img",
                                        [](MachineState& s)
                                        {
                                            s.brandingStatus = 1;
                                            s.brandingText = "owner";
                                        });
                          },
                          init(true)});
    operations.push_back({"init --force over a corrupt image",
                          [](const std::string& root)
                          { WriteBytes(root + "/machine.img", "not an image"); },
                          init(true)});
    operations.push_back({"first use of the default place",
                          [](const std::string& root) { mkdir((root + "/home").c_str(), 0700); },
                          request(RequestKind::ReadBrandingStatus, "", true),
                          "home/.local/state/korvel/machine.img", true});
    // This line is cut in its middle.
    operations.push_back({"a read request's journal line", imageAndJournal(kBlock - 60),
                          request(RequestKind::ReadMachineType, "", false)});
    operations.push_back({"journal trim",
                          imageAndJournal(5 * kBlock),
                          [](const std::string& image)
                          {
                              ImageStore store(image, Machine::Options(true, false));
                              Journal journal(image + ".journal", 4 * kBlock);
                              kvl::Result<> trimmed = kvl::Failure("not trimmed");
                              const auto locked =
                                  store.WithLock(true, [&] { trimmed = journal.Trim(); });
                              EXPECT_TRUE(locked) << locked.Error().Message();
                              EXPECT_TRUE(trimmed) << trimmed.Error().Message();
                          },
                          "machine.img",
                          false,
                          true,
                          false,
                          // The trimmed journal's rename may be lost: the old journal holds
                          // every line.
                          {1}});
    operations.push_back({"journal --clear", imageAndJournal(kBlock + 100),
                          [](const std::string& image)
                          {
                              ImageStore store(image, Machine::Options(true, false));
                              EXPECT_EQ(kvltool::JournalCommand(store, {"--clear"}),
                                        kvltool::kExitOk);
                          },
                          "machine.img", false, true, true});
    return operations;
}

std::optional<std::string> Find(const Files& files, const std::string& path)
{
    const auto it = files.find(path);
    return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::string Show(const std::optional<std::string>& image)
{
    return image ? std::to_string(image->size()) + " bytes" : "none";
}

// One operation recorded and every state of both models checked. Returns the violations found
// (with `stopAtFirst`, at most one).
struct Outcome
{
    std::vector<std::string> violations;
    std::size_t calls = 0, syncs = 0, ordered = 0, weak = 0;
    bool sampled = false;
};

Outcome Enumerate(const Operation& op, int leaveOut, bool stopAtFirst)
{
    Outcome out;
    TempFolder root;
    op.setup(root.Path());
    const std::string imagePath = root / op.image;
    const std::string journalPath = imagePath + ".journal";
    const auto read = [](const std::string& path)
    {
        return access(path.c_str(), F_OK) == 0 ? std::optional<std::string>(ReadBytes(path))
                                               : std::nullopt;
    };
    const auto oldImage = read(imagePath);
    const std::string oldJournal = read(journalPath).value_or("");

    DiskModel model(root.Path());
    {
        Recorder recorder(leaveOut);
        op.run(imagePath);
        model.Replay(recorder.calls);
        out.calls = recorder.calls.size();
        out.syncs = static_cast<std::size_t>(recorder.Syncs());
    }
    const auto newImage = read(imagePath);
    const std::string newJournal = read(journalPath).value_or("");
    if (!newImage)
    {
        out.violations.push_back("the operation left no image");
        return out;
    }
    const auto loads = [](const std::optional<std::string>& bytes)
    {
        MachineState state;
        return !bytes ||
               ParseImage(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), state).Ok();
    };
    const bool oldLoads = loads(oldImage);
    std::set<std::string> known;
    for (const auto& line : LinesOf(newJournal))
        known.insert(line);
    for (const auto& line : LinesOf(oldJournal))
        known.insert(line);

    const std::string imageName = op.image;
    const std::string journalName = op.image + ".journal";
    // The violation of one state, or "".
    const auto check = [&](const Files& files, bool returned) -> std::string
    {
        const auto image = Find(files, imageName);
        const bool isNew = image == newImage;
        const bool isOld = image == oldImage;
        if (!isNew && !isOld)
            return "an image between the old (" + Show(oldImage) + ") and the new (" +
                   Show(newImage) + "): " + Show(image);
        if (returned && !isNew)
            return "the operation returned, but the image is the old one (" + Show(image) + ")";
        const std::string journal = Find(files, journalName).value_or("");
        if (op.journalReplaced)
        {
            if (journal != oldJournal && journal != newJournal)
                return "a journal of " + std::to_string(journal.size()) +
                       " bytes, neither the old (" + std::to_string(oldJournal.size()) +
                       ") nor the new (" + std::to_string(newJournal.size()) + ")";
            if (returned && op.journalLasts && journal != newJournal)
                return "the operation returned, but the old journal is back";
        }
        else if (journal.compare(0, oldJournal.size(), oldJournal) != 0 ||
                 newJournal.compare(0, journal.size(), journal) != 0)
            return "a journal of " + std::to_string(journal.size()) +
                   " bytes, not the old one and a part of the lines appended";

        // Load it, and make the next request.
        TempFolder place;
        for (const auto& [path, data] : files)
        {
            if (path.back() == '/')
                mkdir((place / path).c_str(), 0700);
            else
                WriteBytes(place / path, data);
        }
        Machine next(place / op.image, false, op.makeFolders);
        MachineState state;
        std::string error;
        const auto loaded = next.store.Read(state, error);
        const bool usable = !image || (isNew ? true : oldLoads);
        if ((loaded == ImageStore::Outcome::Ok) != usable)
            return "the loader says " +
                   std::string(loaded == ImageStore::Outcome::Ok ? "usable" : "unusable: " + error);
        const std::uint8_t status = next.Request(RequestKind::ReadMachineType);
        if (status != (usable ? kStatusSuccess : kStatusImageUnusable))
            return "the next request answers " + std::to_string(status);
        const std::string after = ReadBytes(place / journalName);
        std::vector<JournalEntry> entries;
        if (auto read = next.journal.ReadAll(entries); !read)
            return "the journal cannot be read: " + read.Error().Message();
        if (entries.empty() || entries.back().pid != static_cast<long>(getpid()) ||
            entries.back().request != "ReadMachineType" || entries.back().status != status)
            return "the next request's line is lost; the journal's last line: " +
                   (after.empty() ? "(none)" : LinesOf(after).back());
        for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        {
            const std::string line = Journal::FormatLine(entries[i]);
            if (known.count(line.substr(0, line.size() - 1)) == 0)
                return "a line no one wrote: " + line;
        }
        // Every line whole, or a torn piece of a line on a line of its own.
        for (const auto& line : LinesOf(after))
        {
            JournalEntry entry;
            if (Journal::ParseLine(line, entry))
                continue;
            const bool torn = std::any_of(known.begin(), known.end(),
                                          [&](const std::string& whole) {
                                              return whole.size() > line.size() &&
                                                     whole.compare(0, line.size(), line) == 0;
                                          });
            if (!torn)
                return "a line that is neither whole nor a torn piece: " + line;
        }
        if (after.empty() || after.back() != '\n')
            return "the journal does not end in a whole line";
        return "";
    };

    const auto verdict = [&](const char* modelName, std::size_t cut, std::size_t extra,
                             const Files& files, bool returned)
    {
        const std::string why = check(files, returned);
        if (!why.empty())
        {
            std::ostringstream text;
            text << op.name << ", " << modelName << " model, cut after call " << cut;
            if (extra > 0)
                text << " (" << extra << " pieces of the next)";
            text << ": " << why;
            out.violations.push_back(text.str());
        }
    };
    const std::size_t events = model.Events();
    // A state once seen is not checked again, unless it now comes after the operation returned.
    std::set<std::pair<bool, Files>> seen;
    for (std::size_t cut = 0; cut <= events; ++cut)
        for (std::size_t pieces = 0; pieces == 0 || pieces < model.PiecesOf(cut); ++pieces)
        {
            if (stopAtFirst && !out.violations.empty())
                return out;
            const Files files = model.Ordered(cut, pieces);
            if (seen.insert({cut == events, files}).second)
            {
                ++out.ordered;
                verdict("ordered", cut, pieces, files, cut == events);
            }
        }
    seen.clear();
    for (std::size_t cut = 0; cut <= events; ++cut)
    {
        bool sampled = false;
        for (const Files& files : model.Weak(cut, sampled))
        {
            if (stopAtFirst && !out.violations.empty())
                return out;
            if (seen.insert({cut == events, files}).second)
            {
                ++out.weak;
                verdict("weak", cut, 0, files, cut == events);
            }
        }
        out.sampled = out.sampled || sampled;
    }
    return out;
}
} // namespace

TEST(PowerCut, EveryStateHoldsTheOldOrTheNewImageAndAWholeJournal)
{
    for (const Operation& op : Operations())
    {
        SCOPED_TRACE(op.name);
        const Outcome out = Enumerate(op, -1, false);
        std::printf("%-36s %2zu calls, %zu syncs; states: ordered %zu, weak %zu%s\n",
                    op.name.c_str(), out.calls, out.syncs, out.ordered, out.weak,
                    out.sampled ? " (sampled)" : "");
        EXPECT_GT(out.calls, 0u);
        for (std::size_t i = 0; i < out.violations.size() && i < 5; ++i)
            ADD_FAILURE() << out.violations[i];
        EXPECT_TRUE(out.violations.empty()) << out.violations.size() << " violations";
    }
}

// The enumeration can fail: with any one of an operation's syncs left out, some state breaks a
// promise (except the syncs whose loss the operation's promise allows).
TEST(PowerCut, ASyncLeftOutIsCaught)
{
    for (const Operation& op : Operations())
    {
        std::size_t syncs = 0;
        {
            TempFolder root;
            op.setup(root.Path());
            Recorder recorder(-1);
            op.run(root / op.image);
            syncs = static_cast<std::size_t>(recorder.Syncs());
        }
        for (int leaveOut = 0; leaveOut < static_cast<int>(syncs); ++leaveOut)
        {
            if (op.syncsNotNeeded.count(leaveOut) != 0)
                continue;
            const Outcome out = Enumerate(op, leaveOut, true);
            ASSERT_FALSE(out.violations.empty()) << op.name << ": sync " << leaveOut << " of "
                                                 << syncs << " left out, and no state shows it";
            std::printf("%s, sync %d left out: %s\n", op.name.c_str(), leaveOut,
                        out.violations.front().c_str());
        }
    }
}

namespace
{
// Fails every call of one kind with EIO while it lives.
class Failing : public ScopedHook
{
public:
    explicit Failing(DiskCallKind kind) : kind_(kind) {}
    int Before(const DiskCall& call) override { return call.kind == kind_ ? EIO : 0; }
    void After(const DiskCall&) override {}

private:
    DiskCallKind kind_;
};
} // namespace

// A write is reported done only once it lasts: a folder that cannot be opened to be synced fails
// it before the rename (the image stays as it was); a failed sync after the rename fails it too,
// though the new image may be in place, and the tool says so.
TEST(PowerCut, AFolderThatCannotBeSyncedFailsTheWrite)
{
    struct Case
    {
        DiskCallKind fails;
        bool imageKept;
        const char* why;
    };
    const Case cases[] = {
        {DiskCallKind::OpenFolder, true, "cannot open folder "},
        {DiskCallKind::SyncFolder, false, "cannot sync folder "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        TempFolder tmp;
        const std::string image = tmp / "machine.img";
        MakeImage(image);
        const std::string before = ReadBytes(image);
        Machine machine(image, true, false);
        std::uint8_t status;
        {
            Failing failing(c.fails);
            status = machine.Request(RequestKind::WriteBrandingText, "\x04\r\nAda\r\n");
        }
        EXPECT_EQ(status, kStatusWriteFailed);
        EXPECT_NE(machine.firmware.LastError().find(c.why + tmp.Path()), std::string::npos)
            << machine.firmware.LastError();
        if (c.imageKept)
        {
            EXPECT_EQ(ReadBytes(image), before);
        }

        ImageStore store(image, Machine::Options(true, false));
        int exit;
        testing::internal::CaptureStderr();
        {
            Failing failing(c.fails);
            exit = kvltool::Set(store, {"password-mode", "1"});
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit, kvltool::kExitFailed);
        EXPECT_NE(said.find(c.why + tmp.Path()), std::string::npos) << said;
    }
}

// A journal that ends in a piece of a line (the power went while it was written): the next line
// starts on a line of its own, and the piece is never read as an entry, nor as the start of the
// next one.
TEST(PowerCut, ATornLastLineKeepsToItself)
{
    const JournalEntry whole{
        "2026-12-16T10:00:00.000Z", 1, "device", "ReadMachineType", 0x10, 0x04, 0x00};
    const std::string line = Journal::FormatLine(whole);
    const std::string torn[] = {
        "2026-12-16T10:", // a piece of the time: the next line's time would be written onto it
        line.substr(0, line.size() - 2), // all but the last digit of the status: "status=0x0"
        line.substr(0, 40),
    };
    for (const std::string& piece : torn)
    {
        SCOPED_TRACE(piece);
        TempFolder tmp;
        const std::string path = tmp / "journal";
        WriteBytes(path, line + piece);
        Journal journal(path);
        const JournalEntry next{
            "2026-12-16T10:00:01.000Z", 2, "ports", "ReadBrandingStatus", 0x10, 0x10, 0x00};
        journal.Append(next);
        EXPECT_EQ(ReadBytes(path), line + piece + "\n" + Journal::FormatLine(next));
        std::vector<JournalEntry> entries;
        const auto read = journal.ReadAll(entries);
        ASSERT_TRUE(read) << read.Error().Message();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].pid, 1);
        EXPECT_EQ(entries[1].pid, 2);
        EXPECT_EQ(entries[1].time, next.time);
        // A journal that ends in a whole line gets no empty one.
        Journal(path).Append(next);
        EXPECT_EQ(ReadBytes(path),
                  line + piece + "\n" + Journal::FormatLine(next) + Journal::FormatLine(next));
    }
}
