// pendrask through its command line: usage, output names, expansion, error reports and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "korvex_version.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

const std::string& Pendrask() {
    // Looked up at the first call and kept until the program ends, so the reference handed out
    // stays valid.
    static const std::string path = testsupport::ProgramPath("pendrask");
    return path;
}

// The folder is the child's working directory, so tests pass bare names and can expect them back
// unchanged in messages.
testsupport::ProgramResult RunIn(const TempDir& dir, const std::vector<std::string>& args) {
    return RunProgram(Pendrask(), args, dir.path);
}

// The text of `lines`, each ended by CR LF as pendrask writes them.
std::string CrLf(const std::vector<std::string>& lines) {
    // The last line gets its CR LF as well, and an empty list gives an empty text: {"a", "b"}
    // becomes "a\r\nb\r\n".
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Tests compare this with standard output, where pendrask puts these reports; only the "Runtime
// error" messages are expected on standard error.
std::string ErrorReport(const std::string& message) {
    return "******* Pendrask error *******\n\n" + message + "\n";
}

// Every entry below `dir`, as paths relative to it.
std::set<std::string> FilesIn(const TempDir& dir) {
    std::set<std::string> names;
    // lexically_relative works on the text of the path alone, so a symbolic link is listed under
    // its own name and not its target's. Folders are listed too.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path))
        names.insert(entry.path().lexically_relative(dir.path).string());
    return names;
}

// The text is the same on standard output each time; only the exit code tells a wrong number of
// arguments (1) from a request for help (0).
TEST(PendraskUsage, PrintedWithoutArgumentsOrWithTooManyAndForHelp) {
    const std::string usage =
        "Redcode macroprocessor: copies a warrior source, repeating its for ... rof blocks\n"
        "Usage:\n"
        "pendrask infile.ext [ outfile.ext ] \n"
        "\n"
        "You can use the following macro :\n"
        "         for 3         ;the compile variable \"for\" goes from 1 to 3\n"
        "LABELfor dat #for*2-1  ;\"for\" will be substituted by the actual value\n"
        "         rof           ;end of for\n";
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{}, 1},
        {{"a.mac", "b.red", "c"}, 1},
        {{"--help"}, 0},
        {{"-h"}, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        auto result = RunIn(dir, c.args);
        // The first case has no args[0] to show.
        const std::string shown = c.args.empty() ? "no arguments" : c.args[0];
        EXPECT_EQ(result.exitCode, c.exitCode) << shown;
        EXPECT_EQ(result.out, usage) << shown;
        EXPECT_EQ(result.err, "") << shown;
        // With three arguments b.red stands where an output name would, and still must not be
        // made.
        EXPECT_TRUE(FilesIn(dir).empty()) << shown;
    }
}

TEST(PendraskVersion, OneLineWithTheSuitesVersion) {
    TempDir dir;
    auto result = RunIn(dir, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "pendrask " KORVEX_VERSION "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(FilesIn(dir).empty());
}

TEST(PendraskOutputName, DefaultFromTheInputName) {
    // The part after the last dot becomes "red", so a.b.c gives a.b.red. An input that already
    // ends in lower-case .red gets .sed, which keeps the output off the input; WAR.RED differs
    // from WAR.red in case and needs no such step.
    const std::pair<const char*, const char*> cases[] = {
        {"WAR.TXT", "WAR.red"},     {"war.red", "war.sed"}, {"WAR.RED", "WAR.red"},
        {"sub/x.mac", "sub/x.red"}, {"noext", "noext.red"}, {"a.b.c", "a.b.red"},
    };
    for (const auto& [input, output] : cases) {
        TempDir dir;
        // Made for each case, though only one input lies in it, so that the expected listing can
        // name it every time.
        fs::create_directory(dir.File("sub"));
        // Inside the block each "for" turns into the three-digit counter, even as part of a word:
        // Lfor becomes L001, then L002.
        WriteFile(dir.File(input), "for 2\nLfor dat #for\nrof\n");
        auto result = RunIn(dir, {input});
        EXPECT_EQ(result.exitCode, 0) << input;
        EXPECT_EQ(result.out, "") << input;
        EXPECT_EQ(ReadFile(dir.File(output)), CrLf({"L001 dat #001", "L002 dat #002"})) << input;
        std::set<std::string> expected = {"sub", input, output};
        EXPECT_EQ(FilesIn(dir), expected) << input;
    }
}

// The input is written byte for byte, line ends included, while the output lists bare lines that
// CrLf ends.
struct ExpandCase {
    const char* name;
    std::string input;
    std::vector<std::string> output;
};

TEST(PendraskExpansion, Blocks) {
    // 150 lines repeated twice make 300 expected lines, to show that a block is not cut at 100.
    std::string longBlock = "for 2\n";
    std::vector<std::string> longOnce;
    for (int i = 1; i <= 150; ++i) {
        longBlock += "dat #" + std::to_string(i) + "\n";
        longOnce.push_back("dat #" + std::to_string(i));
    }
    longBlock += "rof\n";
    std::vector<std::string> longTwice = longOnce;
    // The source is longOnce because insert must not be given a range of the vector it inserts
    // into.
    longTwice.insert(longTwice.end(), longOnce.begin(), longOnce.end());

    // Blocks do not nest. In the inner for case the outer block ends at the first rof, so its
    // lines are a, "for 3" and b; the counter replaces the inner for, giving "001 3" and then "002
    // 3", and c and the second rof come through as plain lines. A rof after another word, as in "
    // loop rof", closes a block too. With no rof at all, the expected text repeats a and leaves
    // out the last line, b.
    const ExpandCase cases[] = {
        {"lf input",
         "start\n  for 3  \nx for\n loop rof\nend\n",
         {"start", "x 001", "x 002", "x 003", "end"}},
        {"cr lf input",
         "start\r\nfor 2\r\nx for\r\nrof\r\nend\r\n",
         {"start", "x 001", "x 002", "end"}},
        {"no final line end", "a\nfor 1\nb\nrof\nc", {"a", "b", "c"}},
        {"consecutive blocks", "for 1\na\nrof\nfor 2\nb\nrof\n", {"a", "b", "b"}},
        {"an inner for is a block line",
         "for 2\na\nfor 3\nb\nrof\nc\nrof\n",
         {"a", "001 3", "b", "a", "002 3", "b", "c", "rof"}},
        {"count 0", "a\nfor 0\nb\nrof\nc\n", {"a", "c"}},
        {"negative count", "a\nfor -2\nb\nrof\nc\n", {"a", "c"}},
        {"hexadecimal count", "for $3\nb\nrof\n", {"b", "b", "b"}},
        {"block to the end of the input", "for 2\na\nb\n", {"a", "a"}},
        {"block of more than 100 lines", longBlock, longTwice},
    };
    for (const ExpandCase& c : cases) {
        TempDir dir;
        WriteFile(dir.File("w.mac"), c.input);
        auto result = RunIn(dir, {"w.mac", "out.red"});
        EXPECT_EQ(result.exitCode, 0) << c.name;
        EXPECT_EQ(result.out + result.err, "") << c.name;
        EXPECT_EQ(ReadFile(dir.File("out.red")), CrLf(c.output)) << c.name;
    }
}

TEST(PendraskExpansion, LargestCount) {
    TempDir dir;
    // Each copy is three digits and CR LF, 5 bytes, so 32767 copies make 163835. The counter keeps
    // its first three digits once it outgrows them: 32767 is written as 327.
    WriteFile(dir.File("w.mac"), "for 32767\nfor\nrof\n");
    auto result = RunIn(dir, {"w.mac"});
    ASSERT_EQ(result.exitCode, 0);
    std::string output = ReadFile(dir.File("w.red"));
    EXPECT_EQ(output.size(), 32767u * 5);
    EXPECT_EQ(output.substr(0, 10), "001\r\n002\r\n");
    EXPECT_EQ(output.substr(output.size() - 5), "327\r\n");
}

TEST(PendraskErrors, BadCountKeepsWhatWasWrittenBefore) {
    // Everything after "for " has to be the number, so a comment, a tab or a trailing letter
    // spoils it, though trailing spaces pass in the "lf input" case. 32768 and -32769 lie just
    // outside 16 bits. "before" contains the letters "for", which is enough to make its line a for
    // line.
    const char* badLines[] = {
        "for 3 ; three copies",
        "mov 0, 1 ; before",
        "for",
        "for 32768",
        "for -32769",
        "for\t3",
        "for 3x",
    };
    for (const char* badLine : badLines) {
        for (const char* lineEnd : {"\n", "\r\n"}) {
            TempDir dir;
            std::string end = lineEnd;
            WriteFile(dir.File("w.mac"),
                      "a" + end + "for 1" + end + "b" + end + "rof" + end + badLine + end + "c");
            auto result = RunIn(dir, {"w.mac"});
            EXPECT_EQ(result.exitCode, 3) << badLine;
            // The line is quoted without its line end, so the report is the same for LF and CR LF
            // input.
            EXPECT_EQ(result.out,
                      ErrorReport("Bad \"for\" parameter\n\"" + std::string(badLine) + "\""))
                << badLine;
            // The block ahead of the bad line is already expanded and stays; c, after it, is never
            // reached.
            EXPECT_EQ(ReadFile(dir.File("w.red")), CrLf({"a", "b"})) << badLine;
        }
    }
}

TEST(PendraskErrors, InputThatCannotBeOpened) {
    TempDir dir;
    // A folder can be opened for reading on Linux and fails only when read, yet it must give the
    // same report as a missing file and leave no folder.red.
    fs::create_directory(dir.File("folder.mac"));
    for (const char* input : {"missing.mac", "folder.mac"}) {
        auto result = RunIn(dir, {input});
        EXPECT_EQ(result.exitCode, 2) << input;
        EXPECT_EQ(result.out, ErrorReport("File does not exist")) << input;
        EXPECT_EQ(FilesIn(dir), std::set<std::string>{"folder.mac"}) << input;
    }
}

// An option is one only as the sole argument; beside an output name it is the input's name.
TEST(PendraskErrors, OptionsBesideAnOutputAreInputNames) {
    for (const char* input : {"--help", "-h", "--version"}) {
        TempDir dir;
        auto result = RunIn(dir, {input, "out.red"});
        // Status 2 shows that the word was taken as a file to open; as an option it would have
        // ended with 0.
        EXPECT_EQ(result.exitCode, 2) << input;
        EXPECT_EQ(result.out, ErrorReport("File does not exist")) << input;
        EXPECT_TRUE(FilesIn(dir).empty()) << input;
    }
    TempDir dir;
    // With a file really called -h, the same command line expands it.
    WriteFile(dir.File("-h"), "for 2\nx\nrof\n");
    auto result = RunIn(dir, {"-h", "out.red"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadFile(dir.File("out.red")), CrLf({"x", "x"}));
}

TEST(PendraskErrors, OutputThatIsTheInputIsRefused) {
    // Its expansion, 001 and 002, differs from the source, so an overwrite would show in the
    // contents.
    const std::string source = "for 2\nfor\nrof\n";
    const struct {
        const char* name;
        const char* input;
        const char* output;
        // Called without a null check, so a case with nothing to prepare passes an empty lambda.
        void (*prepare)(const TempDir&);
    } cases[] = {
        {"same path", "war.red", "war.red", [](const TempDir&) {}},
        {"another spelling", "war.red", "./sub/../war.red",
         [](const TempDir& d) { fs::create_directory(d.File("sub")); }},
        {"symbolic link", "war.red", "link.red",
         [](const TempDir& d) { fs::create_symlink("war.red", d.File("link.red")); }},
        {"input through a link", "link.mac", "war.red",
         [](const TempDir& d) { fs::create_symlink("war.red", d.File("link.mac")); }},
        {"hard link", "war.red", "hard.red",
         [](const TempDir& d) { fs::create_hard_link(d.File("war.red"), d.File("hard.red")); }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir.File("war.red"), source);
        // Comes after war.red is written, because a hard link needs an existing file, and before
        // the listing, so that the links count as already there.
        c.prepare(dir);
        std::set<std::string> before = FilesIn(dir);
        auto result = RunIn(dir, {c.input, c.output});
        EXPECT_EQ(result.exitCode, 4) << c.name;
        // The output is named as it was typed, "./sub/../war.red" for instance, and not in a
        // resolved form.
        EXPECT_EQ(result.out, ErrorReport("The output file \"" + std::string(c.output) +
                                          "\" would overwrite the input file"))
            << c.name;
        EXPECT_EQ(ReadFile(dir.File("war.red")), source) << c.name;
        EXPECT_EQ(FilesIn(dir), before) << c.name;
    }
}

TEST(PendraskErrors, OutputThatCannotBeWritten) {
    struct Case {
        std::string output;
        std::string err;
        int exitCode;
    };
    // The exit code repeats the number in the message. /dev/full can be opened and fails only on
    // writing, while the others fail before any output is written.
    std::vector<Case> cases = {
        {"/dev/full", "Runtime error 101: Disk write error /dev/full\n", 101},
        {"missing/w.red", "Runtime error 3: Path not found missing/w.red\n", 3},
        {"folder", "Runtime error 5: File access denied folder\n", 5},
    };
    // Permissions do not hold back root.
    if (geteuid() != 0) {
        cases.push_back({"locked/w.red", "Runtime error 5: File access denied locked/w.red\n", 5});
        cases.push_back({"readonly.red", "Runtime error 5: File access denied readonly.red\n", 5});
    }
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir.File("w.mac"), "a\nfor 3\nb\nrof\n");
        fs::create_directory(dir.File("folder"));
        fs::create_directory(dir.File("locked"));
        // Without write permission no file can be made in it, but read and execute stay so that
        // FilesIn can still walk through it.
        fs::permissions(dir.File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        WriteFile(dir.File("readonly.red"), "old");
        fs::permissions(dir.File("readonly.red"), fs::perms::owner_read);
        std::set<std::string> before = FilesIn(dir);
        auto result = RunIn(dir, {"w.mac", c.output});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.output;
        EXPECT_EQ(result.err, c.err) << c.output;
        EXPECT_EQ(FilesIn(dir), before) << c.output;  // no unfinished output left behind
        // Checked in every case, so a refused output also keeps its old contents.
        EXPECT_EQ(ReadFile(dir.File("readonly.red")), "old");
        // Until write permission is back, an ordinary user could not delete anything inside this
        // folder.
        fs::permissions(dir.File("locked"), fs::perms::owner_all);
    }
}

TEST(PendraskOutput, ReplacesAnExistingFileKeepingItsModeAndLinks) {
    TempDir dir;
    WriteFile(dir.File("w.mac"), "dat #1\n");
    // Longer than the 8 bytes that replace it, so a write that did not cut the file would leave a
    // tail.
    WriteFile(dir.File("old.red"), "previous content, longer than the new one\r\n");
    // Unlike the usual 0644 of a new file or the 0600 of a temporary one, so a mode that was not
    // carried over shows.
    chmod(dir.File("old.red").c_str(), 0640);
    fs::create_symlink("old.red", dir.File("link.red"));

    auto result = RunIn(dir, {"w.mac", "link.red"});
    ASSERT_EQ(result.exitCode, 0);
    // Replacing the name link.red itself would leave an ordinary file here and the old text in
    // old.red.
    EXPECT_TRUE(fs::is_symlink(dir.File("link.red")));
    EXPECT_EQ(ReadFile(dir.File("old.red")), "dat #1\r\n");
    struct stat status;
    ASSERT_EQ(stat(dir.File("old.red").c_str(), &status), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"w.mac", "old.red", "link.red"}));
}

TEST(PendraskOutput, StandardOutputAsTheOutputFile) {
    TempDir dir;
    WriteFile(dir.File("w.mac"), "for 2\nx\nrof\n");
    // Here the output is no regular file in the folder, and nothing but the expansion may appear
    // on it.
    auto result = RunIn(dir, {"w.mac", "/dev/stdout"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "x\r\nx\r\n");
}

TEST(PendraskExample, StoneExpandsIntoAPlainWarrior) {
    TempDir dir;
    std::string example = std::string(KORVEX_SOURCE_DIR) + "/examples/stone.mac";
    auto result = RunIn(dir, {example, "stone.red"});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    std::string expected = ReadFile(example);
    // Cuts at the first "step", so the example's opening comments must not contain that word.
    expected = expected.substr(0, expected.find("step"));  // the comment lines, unchanged
    // Assumes LF line ends in the example; a CR already there would be doubled and the comparison
    // would fail.
    std::string lf;
    for (char c : expected)
        lf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Substitution is of text only: "#for*2-1" becomes "#001*2-1", and the arithmetic is left as
    // it stands.
    EXPECT_EQ(ReadFile(dir.File("stone.red")), lf + CrLf({
                                                        "step     equ 3048",
                                                        "start",
                                                        "         add #step, ptr",
                                                        "         mov bomb, @ptr",
                                                        "         add #step, ptr",
                                                        "         mov bomb, @ptr",
                                                        "         add #step, ptr",
                                                        "         mov bomb, @ptr",
                                                        "         jmp start",
                                                        "ptr      dat #0",
                                                        "bomb     dat #0",
                                                        "decoy001 dat #001, #001*2-1",
                                                        "decoy002 dat #002, #002*2-1",
                                                        "decoy003 dat #003, #003*2-1",
                                                        "         end start",
                                                    }));
}

}  // namespace
