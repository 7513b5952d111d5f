// A model of what a disk keeps after a power cut, for the machine's crash tests. The calls of
// one operation are recorded through machine::DiskHook (Recorder, which every call that changes
// the disk passes through); the model then builds every state of the files below one folder
// that a cut during or after the operation may leave. Two models:
//
//  - ordered: the calls up to the cut, in their order, the last write cut at a 4 KiB boundary;
//  - weak: what was synced; of the data written to a file since its last sync any prefix of its
//    4 KiB pieces; of the folder entries made, renamed or removed since their folder's last sync
//    any subset (each change whole, in its order). Files and folders are kept independently, so
//    a rename may outlive the data of the file it names.
#pragma once

#include "machine/FileIo.h"
#include "tests/machine/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace machinetest
{
using machine::DiskCall;
using machine::DiskCallKind;
using machine::DiskHook;
using machine::SetDiskHook;

inline constexpr std::size_t kBlock = 4096;
// Weak-model states of one cut beyond this many are sampled (fixed seed), not all built.
inline constexpr std::size_t kMostStatesPerCut = 2048;

inline bool IsSync(DiskCallKind kind)
{
    return kind == DiskCallKind::SyncFile || kind == DiskCallKind::SyncFolder;
}

struct Recorded
{
    DiskCallKind kind;
    std::string path, target;
    ino_t file;
    off_t offset;
    std::string bytes;
};

// A hook that is the process's hook while it lives.
class ScopedHook : public DiskHook
{
public:
    ScopedHook() { SetDiskHook(this); }
    ~ScopedHook() override { SetDiskHook(nullptr); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;
};

// Records the calls of one operation; leaves out its sync number `leaveOut` (from 0), if any.
class Recorder : public ScopedHook
{
public:
    explicit Recorder(int leaveOut) : leaveOut_(leaveOut) {}

    int Before(const DiskCall& call) override
    {
        if (IsSync(call.kind) && syncs_++ == leaveOut_)
            return kLeaveOut;
        return 0;
    }
    void After(const DiskCall& call) override
    {
        if (call.kind != DiskCallKind::OpenFolder)
            calls.push_back({call.kind, call.path, call.target, call.file, call.offset,
                             std::string(call.bytes)});
    }
    int Syncs() const { return syncs_; }

    std::vector<Recorded> calls;

private:
    int leaveOut_;
    int syncs_ = 0;
};

// A state of the disk as the files a process finds: path under the root -> content; a folder
// is its path with a trailing '/'.
using Files = std::map<std::string, std::string>;

// The disk below one folder: what it held before the operation (all of it durable) and the
// recorded calls as changes of folder entries and pieces of file data.
class DiskModel
{
public:
    explicit DiskModel(std::string root) : root_(std::move(root))
    {
        nodes_.push_back(Node{true, {}, {}});
        Snapshot(root_, 0);
        live_ = nodes_;
    }

    void Replay(const std::vector<Recorded>& calls)
    {
        for (const auto& call : calls)
            events_.push_back(Convert(call));
    }

    std::size_t Events() const { return events_.size(); }

    // Ordered: the events before `cut`, and `pieces` pieces of event `cut` when it is a write.
    Files Ordered(std::size_t cut, std::size_t pieces) const
    {
        Choice choice;
        choice.entries.assign(events_.size(), false);
        for (std::size_t e = 0; e < cut; ++e)
        {
            choice.entries[e] = events_[e].kind == Event::Entry;
            if (events_[e].kind == Event::Data)
                choice.pieces[events_[e].node] += events_[e].pieces.size();
        }
        if (cut < events_.size() && events_[cut].kind == Event::Data)
            choice.pieces[events_[cut].node] += pieces;
        return Build(choice);
    }
    std::size_t PiecesOf(std::size_t event) const
    {
        return event < events_.size() && events_[event].kind == Event::Data
                   ? events_[event].pieces.size()
                   : 0;
    }

    // Weak: every state a cut after the first `cut` events may leave (sampled beyond the bound;
    // `sampled` says so).
    std::vector<Files> Weak(std::size_t cut, bool& sampled) const
    {
        Choice base;
        base.entries.assign(events_.size(), false);
        std::vector<std::size_t> pendingEntries;
        std::map<int, std::size_t> pendingPieces;
        for (std::size_t e = 0; e < cut; ++e)
        {
            const Event& event = events_[e];
            const bool synced = SyncedBetween(event, e, cut);
            if (event.kind == Event::Entry)
            {
                if (synced)
                    base.entries[e] = true;
                else
                    pendingEntries.push_back(e);
            }
            else if (event.kind == Event::Data)
                (synced ? base.pieces : pendingPieces)[event.node] += event.pieces.size();
        }
        // One digit per pending entry change (kept or not), one per file (its pieces kept).
        std::vector<std::size_t> radix(pendingEntries.size(), 2);
        std::vector<int> files;
        for (const auto& [node, count] : pendingPieces)
        {
            files.push_back(node);
            radix.push_back(count + 1);
        }
        double total = 1;
        for (const std::size_t r : radix)
            total *= static_cast<double>(r);
        const auto build = [&](const std::vector<std::size_t>& digits)
        {
            Choice choice = base;
            for (std::size_t i = 0; i < pendingEntries.size(); ++i)
                choice.entries[pendingEntries[i]] = digits[i] == 1;
            for (std::size_t i = 0; i < files.size(); ++i)
                choice.pieces[files[i]] += digits[pendingEntries.size() + i];
            return Build(choice);
        };
        std::vector<Files> states;
        std::vector<std::size_t> digits(radix.size(), 0);
        sampled = total > static_cast<double>(kMostStatesPerCut);
        if (!sampled)
        {
            for (;;)
            {
                states.push_back(build(digits));
                std::size_t i = 0;
                while (i < digits.size() && ++digits[i] == radix[i])
                    digits[i++] = 0;
                if (i == digits.size())
                    break;
            }
            return states;
        }
        // Nothing kept and everything kept, then random choices.
        std::mt19937 rng(static_cast<unsigned>(cut) + 1);
        states.push_back(build(digits));
        for (std::size_t i = 0; i < digits.size(); ++i)
            digits[i] = radix[i] - 1;
        states.push_back(build(digits));
        while (states.size() < kMostStatesPerCut)
        {
            for (std::size_t i = 0; i < digits.size(); ++i)
                digits[i] = rng() % radix[i];
            states.push_back(build(digits));
        }
        return states;
    }

private:
    struct Node
    {
        bool folder;
        std::string data;
        std::map<std::string, int> entries;
    };
    struct Piece
    {
        bool truncate;
        off_t offset; // a truncate's length
        std::string bytes;
    };
    struct Event
    {
        enum Kind
        {
            Entry, // `changes` in folder `node`, all at once
            Data,  // `pieces` of file `node`
            SyncFile,
            SyncFolder
        } kind;
        int node;
        std::vector<std::pair<std::string, int>> changes; // name -> node, -1 removed
        std::vector<Piece> pieces;
    };
    struct Choice
    {
        std::vector<bool> entries;         // per event: an entry change that is kept
        std::map<int, std::size_t> pieces; // per file: how many of its pieces are kept
    };

    void Snapshot(const std::string& path, int node)
    {
        struct stat st
        {
        };
        lstat(path.c_str(), &st);
        byInode_[st.st_ino] = node;
        DIR* dir = opendir(path.c_str());
        ASSERT_NE(dir, nullptr) << path;
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "/" + name;
            lstat(child.c_str(), &st);
            const int id = static_cast<int>(nodes_.size());
            nodes_.push_back(Node{S_ISDIR(st.st_mode), {}, {}});
            nodes_[static_cast<std::size_t>(node)].entries[name] = id;
            if (S_ISDIR(st.st_mode))
                Snapshot(child, id);
            else
            {
                nodes_[static_cast<std::size_t>(id)].data = ReadBytes(child);
                byInode_[st.st_ino] = id;
            }
        }
        closedir(dir);
    }

    // The folder and the name of `path`, by the entries as the running process saw them.
    std::pair<int, std::string> Resolve(const std::string& path) const
    {
        EXPECT_EQ(path.rfind(root_ + "/", 0), 0u) << "a call outside the test's folder: " << path;
        std::string rest = path.substr(root_.size() + 1);
        int folder = 0;
        for (auto slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/'))
        {
            folder = live_[static_cast<std::size_t>(folder)].entries.at(rest.substr(0, slash));
            rest = rest.substr(slash + 1);
        }
        return {folder, rest};
    }

    int NewNode(bool folder, ino_t inode)
    {
        nodes_.push_back(Node{folder, {}, {}});
        live_.push_back(Node{folder, {}, {}});
        const int id = static_cast<int>(nodes_.size() - 1);
        byInode_[inode] = id;
        return id;
    }

    Event Convert(const Recorded& call)
    {
        Event event{Event::Entry, 0, {}, {}};
        switch (call.kind)
        {
        case DiskCallKind::Create:
        case DiskCallKind::MakeFolder:
        {
            const auto [folder, name] = Resolve(call.path);
            event.node = folder;
            event.changes = {{name, NewNode(call.kind == DiskCallKind::MakeFolder, call.file)}};
            break;
        }
        case DiskCallKind::Rename:
        {
            const auto [folder, from] = Resolve(call.path);
            const auto [to_folder, to] = Resolve(call.target);
            EXPECT_EQ(folder, to_folder) << "a rename between folders";
            event.node = folder;
            event.changes = {{to, live_[static_cast<std::size_t>(folder)].entries.at(from)},
                             {from, -1}};
            break;
        }
        case DiskCallKind::Remove:
        {
            const auto [folder, name] = Resolve(call.path);
            event.node = folder;
            event.changes = {{name, -1}};
            break;
        }
        case DiskCallKind::Write:
            event.kind = Event::Data;
            event.node = byInode_.at(call.file);
            // Cut at the file's 4 KiB boundaries.
            for (std::size_t at = 0; at < call.bytes.size();)
            {
                const auto offset = static_cast<std::size_t>(call.offset) + at;
                const std::size_t length =
                    std::min(call.bytes.size() - at, kBlock - offset % kBlock);
                event.pieces.push_back(
                    Piece{false, static_cast<off_t>(offset), call.bytes.substr(at, length)});
                at += length;
            }
            break;
        case DiskCallKind::Truncate:
            event.kind = Event::Data;
            event.node = byInode_.at(call.file);
            event.pieces.push_back(Piece{true, call.offset, {}});
            break;
        case DiskCallKind::SyncFile:
        case DiskCallKind::SyncFolder:
            event.kind = call.kind == DiskCallKind::SyncFile ? Event::SyncFile : Event::SyncFolder;
            event.node = byInode_.at(call.file);
            break;
        case DiskCallKind::OpenFolder:
        case DiskCallKind::Read:
            break;
        }
        if (event.kind == Event::Entry)
            Apply(live_[static_cast<std::size_t>(event.node)], event);
        return event;
    }

    static void Apply(Node& folder, const Event& event)
    {
        for (const auto& [name, node] : event.changes)
        {
            if (node < 0)
                folder.entries.erase(name);
            else
                folder.entries[name] = node;
        }
    }

    // Whether a sync of the event's file or folder came after it and before the cut.
    bool SyncedBetween(const Event& event, std::size_t at, std::size_t cut) const
    {
        const auto syncKind = event.kind == Event::Entry ? Event::SyncFolder : Event::SyncFile;
        for (std::size_t s = at + 1; s < cut; ++s)
            if (events_[s].kind == syncKind && events_[s].node == event.node)
                return true;
        return false;
    }

    Files Build(const Choice& choice) const
    {
        std::vector<Node> nodes = nodes_;
        std::map<int, std::size_t> applied;
        for (std::size_t e = 0; e < events_.size(); ++e)
        {
            const Event& event = events_[e];
            if (event.kind == Event::Entry && choice.entries[e])
                Apply(nodes[static_cast<std::size_t>(event.node)], event);
            if (event.kind != Event::Data)
                continue;
            const auto kept = choice.pieces.find(event.node);
            std::string& data = nodes[static_cast<std::size_t>(event.node)].data;
            for (const Piece& piece : event.pieces)
            {
                if (kept == choice.pieces.end() || applied[event.node] == kept->second)
                    break;
                ++applied[event.node];
                const auto offset = static_cast<std::size_t>(piece.offset);
                if (piece.truncate)
                    data.resize(offset);
                else
                {
                    if (data.size() < offset + piece.bytes.size())
                        data.resize(offset + piece.bytes.size());
                    data.replace(offset, piece.bytes.size(), piece.bytes);
                }
            }
        }
        Files files;
        Collect(nodes, 0, "", files);
        return files;
    }

    static void Collect(const std::vector<Node>& nodes, int folder, const std::string& prefix,
                        Files& files)
    {
        for (const auto& [name, id] : nodes[static_cast<std::size_t>(folder)].entries)
        {
            const Node& node = nodes[static_cast<std::size_t>(id)];
            if (node.folder)
            {
                files[prefix + name + "/"];
                Collect(nodes, id, prefix + name + "/", files);
            }
            else
                files[prefix + name] = node.data;
        }
    }

    std::string root_;
    std::vector<Node> nodes_; // as they were before the operation (durable)
    std::vector<Node> live_;  // the folders as the running process sees them
    std::map<ino_t, int> byInode_;
    std::vector<Event> events_;
};
} // namespace machinetest
