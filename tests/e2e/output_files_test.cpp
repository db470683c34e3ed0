// Where korvex's output goes when that place is awkward: standard output that cannot be written or
// that is one of the run's own inputs, and -o through symbolic links. Each case: the files made,
// the command line (through the shell, for its redirections), the exit status, the message and
// the files after.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramPath;
using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

// Both warriors of a case hold this one line, and the cases that append to a warrior compare it
// with this text afterwards, so a single added byte fails them.
const char* const imp = "MOV 0, 1\n";

struct OutputCase {
    const char* what;
    // A nullptr here makes an empty function, which the loop tests before the call. It runs once
    // both warriors are written, so it may link to them.
    std::function<void(const TempDir&)> setup;  // beside imp.red and b.red
    const char* command;                        // for sh -c in the folder; $K is korvex
    // That of the shell, which passes on its last command's status; the --rank case ends with
    // `exit $s` because cmp runs after korvex there.
    int status;
    const char* message;  // a part of standard error; "" for none at all
    // Files and their contents ("<none>": absent, "<some>": there, whatever it holds).
    std::map<std::string, std::string> after;
};

// The target goes into the link as written, so a relative one counts from the folder the link lies
// in, and it need not exist.
void Link(const TempDir& dir, const char* target, const char* name) {
    std::filesystem::create_symlink(target, dir.File(name));
}

// Every run leaves the folder without korvex's temporary files.
void ExpectNoTemporaryFiles(const std::string& folder, const char* what) {
    // Goes into subfolders too, so one left in tables or hill is found. rfind from position 0 can
    // match only at the start of the name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind(".korvex-", 0), std::string::npos)
            << what << ": " << entry.path();
}

TEST(OutputFilesTest, AwkwardOutputsAreRefusedOrWrittenWhole) {
    // /dev/full opens like any file but fails each write with ENOSPC, so the shell's redirection
    // succeeds and the error comes up inside korvex. The cases aimed at an input use >> because >
    // would have the shell empty the file before korvex starts. In the expected statuses, 1 goes
    // with a write that failed and 2 with an output that was refused or could not be created.
    const std::vector<OutputCase> cases = {
        {"a pair run's results that cannot be written",
         nullptr,
         "$K -r 2 -s 100 imp.red b.red > /dev/full",
         1,
         "korvex: cannot write the standard output: No space left on device\n",
         {}},
        {"-A's line that cannot be written",
         nullptr,
         "$K -A imp.red > /dev/full",
         1,
         "korvex: cannot write the standard output: No space left on device\n",
         {{"imp.rec", "<some>"}}},
        {"the help that cannot be written",
         nullptr,
         "$K --help > /dev/full",
         1,
         "korvex: cannot write the standard output: No space left on device\n",
         {}},
        {"a pair run appending to its own warrior",
         nullptr,
         "$K -r 2 -s 100 imp.red b.red >> b.red",
         2,
         "korvex: the standard output is b.red, which this run reads\n",
         {{"b.red", imp}}},
        {"a pair run appending to its warrior by another name",
         [](const TempDir& dir) {
             // A hard link has no target to follow, so the names cannot show that the two are one
             // file. The message gives the name from the command line, b.red, not hard.txt.
             std::filesystem::create_hard_link(dir.File("b.red"), dir.File("hard.txt"));
         },
         "$K -r 2 -s 100 imp.red b.red >> hard.txt",
         2,
         "korvex: the standard output is b.red, which this run reads\n",
         {{"b.red", imp}}},
        {"-A appending to its source",
         nullptr,
         "$K -A imp.red >> imp.red",
         2,
         "korvex: the standard output is imp.red, which this run reads\n",
         {{"imp.red", imp}, {"imp.rec", "<none>"}}},
        {"a tournament of a folder appending to one of its warriors",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir.File("hill"));
             WriteFile(dir.File("hill/x.red"), imp);
             WriteFile(dir.File("hill/y.red"), imp);
         },
         "$K --tournament -r 2 -s 100 hill >> hill/y.red",
         2,
         "korvex: the standard output is hill/y.red, which this run reads\n",
         {{"hill/y.red", imp}}},
        {"a benchmark appending to an opponent through a link",
         [](const TempDir& dir) { Link(dir, "b.red", "opponent.red"); },
         "$K --bench -r 2 -s 100 imp.red opponent.red >> b.red",
         2,
         "korvex: the standard output is opponent.red, which this run reads\n",
         {{"b.red", imp}}},
        {"--rank appending to its csv file",
         nullptr,
         "$K --tournament --format csv -r 2 -s 100 imp.red b.red > r.csv && "
         "cp r.csv saved.csv && $K --rank r.csv >> r.csv; s=$?; cmp -s r.csv saved.csv || "
         "echo changed; exit $s",
         2,
         "korvex: the standard output is r.csv, which this run reads\n",
         {}},
        {"-o a link to a file not there yet",
         [](const TempDir& dir) {
             // The folder exists but bench.txt does not, so the link dangles and the output has to
             // be created where it points.
             std::filesystem::create_directory(dir.File("tables"));
             Link(dir, "tables/bench.txt", "out.lnk");
         },
         "$K --bench -r 2 -s 100 --seed 1 imp.red b.red -o out.lnk",
         0,
         "",
         {{"tables/bench.txt", "<some>"}}},
        {"-o a loop of links",
         [](const TempDir& dir) {
             // Each link names the other, so following either never reaches a file and the system
             // gives up with ELOOP.
             Link(dir, "loop2", "loop1");
             Link(dir, "loop1", "loop2");
         },
         "$K --bench -r 2 -s 100 imp.red b.red -o loop1",
         2,
         "korvex: cannot create loop1: Too many levels of symbolic links\n",
         {}},
        {"-o past the file size limit",
         [](const TempDir& dir) { WriteFile(dir.File("out.txt"), "old\n"); },
         "ulimit -f 0 && $K --bench -r 2 -s 100 imp.red b.red -o out.txt",
         1,
         "korvex: cannot write out.txt: File too large\n",
         {{"out.txt", "old\n"}}},
    };
    for (const OutputCase& c : cases) {
        TempDir dir;
        WriteFile(dir.File("imp.red"), imp);
        WriteFile(dir.File("b.red"), imp);
        if (c.setup) c.setup(dir);
        // "sh" becomes $0, the folder $1 and the program $2. The commands use $K unquoted, so the
        // path of korvex must hold no spaces.
        const ProgramResult result =
            RunProgram("/bin/sh", {"-c", std::string("cd \"$1\" && K=\"$2\" && ") + c.command, "sh",
                                   dir.path, ProgramPath("korvex")});
        EXPECT_EQ(result.exitCode, c.status) << c.what << "\n" << result.err;
        if (std::string(c.message).empty())
            EXPECT_EQ(result.err, "") << c.what;
        else
            EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n"
                                                                     << result.err;
        // Only the --rank command echoes this word, when cmp finds r.csv different from the copy
        // made before the refused run.
        EXPECT_EQ(result.out.find("changed"), std::string::npos) << c.what;
        for (const auto& [name, contents] : c.after) {
            if (contents == "<none>")
                EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << c.what << ": " << name;
            else if (contents == "<some>")
                EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << c.what << ": " << name;
            else
                EXPECT_EQ(ReadFile(dir.File(name)), contents) << c.what << ": " << name;
        }
        ExpectNoTemporaryFiles(dir.path, c.what);
        // Links stay links, whatever was written through them.
        for (const char* link : {"out.lnk", "loop1", "loop2"})
            if (std::filesystem::exists(std::filesystem::symlink_status(dir.File(link)))) {
                // symlink_status looks at the name itself, so a case without the link is skipped
                // and a loop is no error, as it would be if followed.
                EXPECT_TRUE(std::filesystem::is_symlink(dir.File(link))) << c.what << ": " << link;
            }
    }
}

}  // namespace
