// scripts/bench-summary: the figures of a fixture of benchmark results (bench-results/, taken
// from a short run of scripts/bench) against the goals of bench/goals.tsv, and the goals section
// of docs/performance.md against that table.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

const std::string source = KVL_SOURCE_DIR;
const std::string summary = source + "/scripts/bench-summary";
const std::string fixture = source + "/tests/scripts/bench-results";

struct Result
{
    int status = -1;
    std::string output;
};

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command line; its standard output (and error, where the line sends it there).
Result Shell(const std::string& command)
{
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// A folder of this test's own, under its private home.
fs::path Scratch(const std::string& name)
{
    const fs::path folder = fs::path(std::getenv("HOME")) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

const std::string goalsFile = source + "/bench/goals.tsv";

TEST(BenchSummary, TheFixtureSummarisesAsItDid)
{
    // The expected text is what the summary printed for these results before it was a program
    // of its own: every part, goals met and missed, a window not measured, a failed benchmark
    // case and a plain iteration left out, a scene without its second transport.
    const Result result = Shell(Quote(summary) + " " + Quote(fixture));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, ReadFile(source + "/tests/scripts/bench-summary.expected"));
}

TEST(BenchSummary, TheGoalsComeFromTheTable)
{
    const fs::path folder = Scratch("goals");
    std::string goals = ReadFile(goalsFile);
    goals = Replace(goals, "read\t<=\t1.5\t", "read\t<=\t3.45\t");
    goals = Replace(goals, "rest-cpu\t<\t1\t", "rest-cpu\t<=\t1\t");
    goals = Replace(goals, "startup-rss\t<=\t1.03\t", "startup-rss\t<\t1.05\t");
    WriteFile(folder / "goals.tsv", goals);
    const Result result = Shell("KVL_BENCH_GOALS=" + Quote((folder / "goals.tsv").string()) + " " +
                                Quote(summary) + " " + Quote(fixture));
    ASSERT_EQ(result.status, 0) << result.output;
    // A bound is compared as the table says, at its edge too.
    for (const char* line :
         {"read / image read under lock: wall 3.43 (goal <= 3.45: met), CPU 3.38",
          "read / image read under lock: wall 3.50 (goal <= 3.45: MISSED), CPU 3.43",
          "goals: 0 paints, at most 1 % of a core",
          "program    5.0 ms CPU ( 1.00 % of a core), X server n/a  met",
          "peak RSS 1.05 (goal < 1.05: met)", "peak RSS 1.06 (goal < 1.05: MISSED)"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
}

TEST(BenchSummary, ABrokenTableIsRefusedWithWhereAndWhy)
{
    const fs::path folder = Scratch("broken");
    const std::string goals = ReadFile(goalsFile);
    struct Case
    {
        std::string table;
        std::string error;
    } cases[] = {
        {Replace(goals, "paint\t<=\t0.03\t", "paint\t<=\t"), "goals.tsv:11: 3 fields, not 4"},
        {Replace(goals, "paint\t<=\t0.03\t", "paint\t>=\t0.03\t"),
         "goals.tsv:11: goal paint: comparison '>=' is neither <= nor <"},
        {Replace(goals, "paint\t<=\t0.03\t", "paint\t<=\tfast\t"),
         "goals.tsv:11: could not convert"},
        {Replace(goals, "paint\t<=\t0.03\t", "startup-cpu\t<=\t0.03\t"),
         "goals.tsv:11: goal startup-cpu named twice"},
        {Replace(goals, "paint\t<=\t0.03\t", "frame\t<=\t0.03\t"), "goals.tsv: no goal paint"},
    };
    for (const Case& c : cases)
    {
        WriteFile(folder / "goals.tsv", c.table);
        const Result result = Shell("KVL_BENCH_GOALS=" + Quote((folder / "goals.tsv").string()) +
                                    " " + Quote(summary) + " " + Quote(fixture) + " 2>&1");
        EXPECT_EQ(result.status, 2) << c.error;
        EXPECT_NE(result.output.find(c.error), std::string::npos) << c.error << "\n"
                                                                  << result.output;
        EXPECT_EQ(result.output.find("=="), std::string::npos) << "a summary after the error";
    }
}

TEST(BenchSummary, ThePerformancePageQuotesTheTable)
{
    const std::string page = source + "/docs/performance.md";
    const Result quoted = Shell(Quote(summary) + " --check-doc " + Quote(page) + " 2>&1");
    EXPECT_EQ(quoted.status, 0) << quoted.output;

    // A page whose bound has drifted from the table fails, showing the row both ways; the
    // rewrite brings it back to the table and leaves the rest of the page as it was.
    const fs::path folder = Scratch("page");
    const std::string text = ReadFile(page);
    const fs::path copy = folder / "performance.md";
    WriteFile(copy, Replace(text, "| `paint` | <= 0.03 |", "| `paint` | <= 0.05 |"));
    const Result drifted = Shell(Quote(summary) + " --check-doc " + Quote(copy.string()) + " 2>&1");
    EXPECT_EQ(drifted.status, 1);
    EXPECT_NE(drifted.output.find("-| `paint` | <= 0.05 |"), std::string::npos) << drifted.output;
    EXPECT_NE(drifted.output.find("+| `paint` | <= 0.03 |"), std::string::npos) << drifted.output;
    ASSERT_EQ(Shell(Quote(summary) + " --write-doc " + Quote(copy.string())).status, 0);
    EXPECT_EQ(ReadFile(copy), text);

    WriteFile(copy, "# Performance\n\nNo goals here.\n");
    const Result none = Shell(Quote(summary) + " --check-doc " + Quote(copy.string()) + " 2>&1");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.output.find("no goals section"), std::string::npos) << none.output;
}

} // namespace
