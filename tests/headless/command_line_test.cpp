// The headless command line read into a Command: every option in its forms, options among the
// files, prefixes of long options, the checks of each mode, and the exact message of every
// mistake.
#include "sim/headless/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using sim::ArgumentOrder;
using sim::Command;

// A command as one line: the mode, the files, then each field that differs from its default
// ("r=100" for a benchmark or tournament's own default too; the order of moves only where it is
// not the mode's own: "alternate" for a pair run, "first" for a benchmark or tournament); a usage
// error as "! message".
std::string Describe(const std::variant<Command, sim::UsageError>& parsed) {
    // The error has to be handled first: std::get<Command> below throws when the variant holds a
    // UsageError. The "! " in front keeps a message apart from a command's line, which starts with
    // the name of its mode.
    if (const auto* error = std::get_if<sim::UsageError>(&parsed)) return "! " + error->message;
    const Command& command = std::get<Command>(parsed);
    // The names are picked by the numeric value of the mode, so they must stand in the order of
    // the enumerators of Command::Mode. A mode added in the middle of that enum would shift the
    // names after it, and one added at the end without a name here would read past the array.
    static const char* const modes[] = {"pair",     "bench", "tournament", "rank",
                                        "assemble", "help",  "version",    "hill"};
    std::string text = modes[static_cast<int>(command.mode)];
    text += " [";
    // A space goes between names and not before the first, so no files give "[]". An empty name
    // shows only by that space: the files "-" and "" give "[- ]".
    for (size_t i = 0; i < command.files.size(); ++i)
        text += (i > 0 ? " " : "") + command.files[i];
    text += "]";
    // A default-made MatchSettings is the measure for the fields below. A value given but equal to
    // its default leaves no trace in the text: a tournament with -r 1 prints no "r=", while one
    // without -r prints "r=100", since 100 is its own default and differs from the 1 here.
    const sim::MatchSettings defaults;
    const sim::MatchSettings& s = command.settings;
    // The name carries its own "=", so a flag passes an empty value and prints as a bare word. The
    // order of these calls fixes the order of the fields, whatever the order on the command line:
    // -s 100 -p 3 -c 9 is expected as "s=100 c=9 p=3".
    const auto field = [&](const char* name, const std::string& value) {
        text += std::string(" ") + name + value;
    };
    if (s.rounds != defaults.rounds) field("r=", std::to_string(s.rounds));
    if (s.coreSize != defaults.coreSize) field("s=", std::to_string(s.coreSize));
    if (s.cycleBudget != defaults.cycleBudget) field("c=", std::to_string(s.cycleBudget));
    if (s.maxTasks != defaults.maxTasks) field("p=", std::to_string(s.maxTasks));
    if (s.fixedPosition != defaults.fixedPosition) field("F=", std::to_string(s.fixedPosition));
    if (s.threads != defaults.threads) field("j=", std::to_string(s.threads));
    // A hill run counts as alternating too, along with benchmarks and tournaments. In the other
    // modes, help and version among them, the flag is expected to be false, and it is printed only
    // when it differs from that.
    const bool matchMode = command.mode == Command::Mode::Bench ||
                           command.mode == Command::Mode::Tournament ||
                           command.mode == Command::Mode::Hill;
    if (s.alternate != matchMode) field(s.alternate ? "alternate" : "first", "");
    // The seeded flag is what tells --seed 0 from no seed at all: the first prints "seed=0", the
    // second nothing.
    if (command.seeded) field("seed=", std::to_string(s.seed));
    // Catches a parser that changes the seed without marking it as given. No case expects this
    // text, so any such change fails the test.
    if (!command.seeded && s.seed != defaults.seed) field("unseeded seed=", std::to_string(s.seed));
    if (command.self) field("self", "");
    // Text is the format that prints nothing, whether it was asked for or left alone. A shard
    // prints "format=csv" even when no format was named, because the parser sets it.
    if (command.format == Command::Format::Csv) field("format=", "csv");
    if (command.format == Command::Format::Json) field("format=", "json");
    if (!command.output.empty()) field("o=", command.output);
    // Both numbers zero stand for no shard. The index alone may be zero in a real one: --shard 0/1
    // has the count 1 and prints "shard=0/1".
    if (command.shard.count != 0 || command.shard.index != 0)
        field("shard=",
              std::to_string(command.shard.index) + "/" + std::to_string(command.shard.count));
    // Defines are kept in the order given and repeats are not merged. Each is split at its first
    // "=", so -DK== has the name K and the value "=" and prints "D=K==", while -D N= has an empty
    // value and prints "D=N=".
    for (const auto& define : command.defines)
        field("D=", define.name + "=" + define.value);
    // The hill's fields start with its file, then the actions, then the size. The "given=" part is
    // printed for every hill command, even with nothing after it, and its letters keep the order
    // s, c, p, r, d. A hill with -s, -c, -p and --dialect but no -r prints "r=100" and yet
    // "given=scpd": the rounds have a value, but the user did not choose it.
    const Command::HillRun& hill = command.hill;
    if (!hill.file.empty()) field("hill=", hill.file);
    if (hill.push) field("push", "");
    if (hill.replace) field("replace", "");
    if (hill.history) field("history", "");
    if (hill.remove) field("remove=", hill.removeName);
    // The size has a flag of its own because 0 is a real choice, no limit, and must not look like
    // an absent option.
    if (hill.sizeGiven) field("size=", std::to_string(hill.size));
    // The settings given, which an existing hill compares with its own.
    if (command.mode == Command::Mode::Hill)
        field("given=", std::string(hill.coreSize ? "s" : "") + (hill.cycles ? "c" : "") +
                            (hill.tasks ? "p" : "") + (hill.rounds ? "r" : "") +
                            (hill.dialect ? "d" : ""));
    // Korvex is the default and prints nothing, so naming it gives the same text as leaving
    // --dialect out.
    if (command.dialect != assembler::Dialect::Korvex) {
        // The reading of the sources: the dialect and the run values its predefined names give.
        const sim::SourceReading reading = sim::ReadingOf(command);
        field("dialect=", assembler::DialectName(reading.dialect));
        // The order here is core size, tasks, cycles, rounds, unlike the s, c, p order of the
        // fields above: -s 55 -p 8 -c -3 -r 7 gives "run=55/8/-3/7". The rounds are held to
        // 2147483647 in this reading, while "r=" still shows the full 9223372036854775807 that the
        // battles use.
        field("run=", std::to_string(reading.run.coreSize) + "/" +
                          std::to_string(reading.run.maxTasks) + "/" +
                          std::to_string(reading.run.cycles) + "/" +
                          std::to_string(reading.run.rounds));
    }
    return text;
}

// One command line and the whole text Describe must give for it. The texts are compared exactly,
// so a field that changes without being expected fails a case just as a missing one does.
struct Case {
    std::vector<std::string> args;  // after the program's name
    std::string expected;
};

// Runs a table of cases through the parser and Describe. Files and options may be mixed under the
// default order, Permuted; the last test passes InOrder to get the stricter reading.
void Check(const std::vector<Case>& cases, ArgumentOrder order = ArgumentOrder::Permuted) {
    for (const Case& c : cases) {
        // The parser takes a full argument vector with the program's name first, as main receives
        // it, so each case's own words start at index 1.
        std::vector<std::string> argv{"korvex"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The words are quoted one by one for the failure message, so that an empty argument or
        // one with blanks, such as ' 5', can be seen there.
        std::string joined;
        for (const std::string& arg : c.args)
            joined += "'" + arg + "' ";
        // EXPECT rather than ASSERT lets the remaining cases of a table run after one has failed.
        EXPECT_EQ(Describe(sim::ParseCommandLine(argv, order)), c.expected) << joined;
    }
}

// Covers the accepted side of each option: a value attached or in the next word, with "=" for long
// names, and the ends of the ranges, such as 10000 for -s, 9001 for -p and 4096 for -j. BadValues
// holds the numbers one step beyond these.
TEST(ParseCommandLine, EveryOptionInItsForms) {
    // When an option with a value is repeated the last one counts: -r 0 -r 7 gives 7, and
    // --format=csv --format=text ends as text. Only -D collects its values. A negative number
    // after -c is read as its value and not as another option, so -c -7 works.
    Check({
        {{"a.red", "b.red"}, "pair [a.red b.red]"},
        {{"-r", "5", "a.red", "b.red"}, "pair [a.red b.red] r=5"},
        {{"-r5", "a.red", "b.red"}, "pair [a.red b.red] r=5"},
        {{"-r", "0", "-r", "7", "a.red", "b.red"}, "pair [a.red b.red] r=7"},
        {{"-s", "1", "-c", "-7", "-p", "0", "a.red", "b.red"}, "pair [a.red b.red] s=1 c=-7 p=0"},
        {{"-s10000", "-c2147483647", "-p9001", "a.red", "b.red"},
         "pair [a.red b.red] s=10000 c=2147483647 p=9001"},
        {{"-c", "-2147483648", "a.red", "b.red"}, "pair [a.red b.red] c=-2147483648"},
        {{"-F", "0", "a.red", "b.red"}, "pair [a.red b.red] F=0"},
        {{"-F2147483647", "-j", "4096", "a.red", "b.red"},
         "pair [a.red b.red] F=2147483647 j=4096"},
        {{"-j1", "a.red", "b.red"}, "pair [a.red b.red] j=1"},
        {{"--alternate", "a.red", "b.red"}, "pair [a.red b.red] alternate"},
        {{"a.red", "b.red", "--alt", "-r", "4"}, "pair [a.red b.red] r=4 alternate"},
        // A number may have a leading '+'.
        {{"-r", "+5", "-s", "+80", "a.red", "b.red"}, "pair [a.red b.red] r=5 s=80"},
        {{"--tournament", "--shard", "+1/+3", "--seed", "1", "f"},
         "tournament [f] r=100 seed=1 format=csv shard=1/3"},
        {{"-r", "9223372036854775807", "a.red", "b.red"},
         "pair [a.red b.red] r=9223372036854775807"},
        {{"--seed", "5", "a.red", "b.red"}, "pair [a.red b.red] seed=5"},
        {{"--seed=5", "a.red", "b.red"}, "pair [a.red b.red] seed=5"},
        {{"--seed", "0", "a.red", "b.red"}, "pair [a.red b.red] seed=0"},
        {{"--seed", "+18446744073709551615", "a.red", "b.red"},
         "pair [a.red b.red] seed=18446744073709551615"},
        {{"-D", "N=1", "-DM=x y", "-D", "N=", "-DK==", "a.red", "b.red"},
         "pair [a.red b.red] D=N=1 D=M=x y D=N= D=K=="},
        {{"-A", "a.red"}, "assemble [a.red]"},
        {{"a.red", "-A"}, "assemble [a.red]"},
        {{"-h"}, "help []"},
        {{"--help"}, "help []"},
        {{"--version"}, "version []"},
        {{"--bench", "w.red", "x.red"}, "bench [w.red x.red] r=100"},
        {{"--tournament", "w.red"}, "tournament [w.red] r=100"},
        {{"--tournament", "--self", "-r", "1", "w.red"}, "tournament [w.red] self"},
        {{"--bench", "--format", "json", "-o", "t.json", "w.red", "f/"},
         "bench [w.red f/] r=100 format=json o=t.json"},
        {{"--tournament", "--format=csv", "--format=text", "w.red"}, "tournament [w.red] r=100"},
        {{"--tournament", "--shard", "3/4", "--seed", "1", "f"},
         "tournament [f] r=100 seed=1 format=csv shard=3/4"},
        {{"--tournament", "--shard=0/1", "--seed=1", "--format", "csv", "f"},
         "tournament [f] r=100 seed=1 format=csv shard=0/1"},
        {{"--tournament", "--shard", "9223372036854775807/2147483647", "--seed", "1", "f"},
         "tournament [f] r=100 seed=1 format=csv shard=9223372036854775807/2147483647"},
        {{"--rank", "a.csv", "b.csv"}, "rank [a.csv b.csv]"},
        {{"--rank", "-o", "r.txt", "--format", "text", "a.csv"}, "rank [a.csv] o=r.txt"},
        // A mode named twice is still one mode.
        {{"--bench", "--bench", "w.red", "x.red"}, "bench [w.red x.red] r=100"},
        // Benchmarks and tournaments alternate the first mover with or without --alternate.
        {{"--bench", "--alternate", "w.red", "x.red"}, "bench [w.red x.red] r=100"},
        {{"--tournament", "--alternate", "w.red"}, "tournament [w.red] r=100"},
    });
}

// An option that needs a value takes the next word before anything looks at its shape. In -o -r
// --bench the output file is "-r", and --bench is still read as the mode. In --seed -- the "--" is
// likewise the value, fails as a number and does not end the options.
TEST(ParseCommandLine, OptionsAmongTheFilesAndTheEndOfOptions) {
    // Only the first "--" is dropped; after it each word is a file. So a.red -- b.red -- counts
    // three files: a.red, b.red and the second "--". In a cluster the letters are read from left
    // to right: -Ar 5 sets -A and then -r with 5, and the mode check afterwards refuses the
    // rounds. In -hr5 help ends the reading before -r is reached.
    Check({
        {{"a.red", "b.red", "-r", "3"}, "pair [a.red b.red] r=3"},
        {{"a.red", "-r", "3", "b.red", "-F", "7"}, "pair [a.red b.red] r=3 F=7"},
        {{"-r", "3", "--", "a.red", "b.red"}, "pair [a.red b.red] r=3"},
        {{"a.red", "--", "-b.red"}, "pair [a.red -b.red]"},
        {{"--", "-r", "5"}, "pair [-r 5]"},
        {{"a.red", "--", "b.red", "--"}, "! expected two warrior files, found 3"},
        // A lone "-" and an empty word are files; a value is taken whatever it looks like.
        {{"-", ""}, "pair [- ]"},
        {{"-o", "-r", "--bench", "w.red", "x.red"}, "bench [w.red x.red] r=100 o=-r"},
        {{"-D", "--=x", "a.red", "b.red"}, "pair [a.red b.red] D=--=x"},
        {{"--seed", "--", "a.red", "b.red"},
         "! --seed needs a number of 0 .. 18446744073709551615, not '--'"},
        // Short flags cluster, and a value may end the cluster.
        {{"-Ar"}, "! option -Ar needs a value"},
        {{"-hr5"}, "help []"},
        {{"-Ahx"}, "help []"},
        {{"a.red", "-Ar", "5"}, "! -A assembles a file and takes no battle options"},
        {{"-DA=1", "a.red", "b.red"}, "pair [a.red b.red] D=A=1"},
    });
}

// A prefix counts when exactly one option that allows prefixes starts with it. --se fits both
// --self and --seed and is refused, while --see can only be --seed. --r still means --rank and --h
// still means --help, because --replace, --remove, --hill and --history do not take part. A new
// long option can therefore break a prefix that works today.
TEST(ParseCommandLine, PrefixesOfLongOptions) {
    // The messages repeat the word as it was typed and not the full name: --se=5 is reported with
    // its "=5", and a lone --see is said to need a value under that short form. An empty name, as
    // in --=5, is no prefix of anything.
    Check({
        {{"--tour", "w.red"}, "tournament [w.red] r=100"},
        {{"--t", "--sel", "w.red"}, "tournament [w.red] r=100 self"},
        {{"--b", "w.red", "x.red"}, "bench [w.red x.red] r=100"},
        {{"--ra", "a.csv"}, "rank [a.csv]"},
        {{"--r", "a.csv"}, "rank [a.csv]"},
        {{"--h"}, "help []"},
        {{"--v"}, "version []"},
        {{"--see", "7", "a.red", "b.red"}, "pair [a.red b.red] seed=7"},
        {{"--see=7", "a.red", "b.red"}, "pair [a.red b.red] seed=7"},
        {{"--t", "--sh=1/2", "--see", "1", "--fo", "csv", "f"},
         "tournament [f] r=100 seed=1 format=csv shard=1/2"},
        // Several options start so: none is meant.
        {{"--s", "a.red", "b.red"}, "! unknown option --s"},
        {{"--se=5", "a.red", "b.red"}, "! unknown option --se=5"},
        {{"--=5"}, "! unknown option --=5"},
        {{"--tournaments", "w.red"}, "! unknown option --tournaments"},
        {{"---x"}, "! unknown option ---x"},
        // A value given to an option that takes none.
        {{"--help=x"}, "! unknown option --help=x"},
        {{"--tour=yes", "w.red"}, "! unknown option --tour=yes"},
        {{"--alternate=1", "a.red", "b.red"}, "! unknown option --alternate=1"},
        {{"--see"}, "! option --see needs a value"},
        {{"a.red", "b.red", "--format"}, "! option --format needs a value"},
    });
}

// Reading stops at the first thing that settles the result, be it a mistake, help or version. So
// -x --help is an error and --help -x is help. The clash of --bench and --rank is found while
// reading, as the --help after them does not get its turn.
TEST(ParseCommandLine, UnknownOptionsAndMissingValues) {
    // A colon marks an option with a value in getopt's option strings, so a plain search of such a
    // string would find it; "-:" must still be unknown. In -Axh the x comes before the h and makes
    // the word an error, whereas -Ahx in the test above reaches help first.
    Check({
        {{"-x", "a.red", "b.red"}, "! unknown option -x"},
        {{"-Ax"}, "! unknown option -Ax"},
        {{"-:"}, "! unknown option -:"},
        {{"-r"}, "! option -r needs a value"},
        {{"a.red", "b.red", "-r"}, "! option -r needs a value"},
        {{"-r5", "-F"}, "! option -F needs a value"},
        // An unknown letter anywhere in a cluster names the word that holds it.
        {{"-xA"}, "! unknown option -xA"},
        {{"-r", "5", "-xA"}, "! unknown option -xA"},
        {{"-r5", "-xA"}, "! unknown option -xA"},
        {{"a.red", "-xA", "b.red"}, "! unknown option -xA"},
        {{"a.red", "b.red", "-r", "5", "-Axh"}, "! unknown option -Axh"},
        {{"a.red", "--", "-xA"}, "pair [a.red -xA]"},
        // The first mistake is the one said; help stops the reading where it stands.
        {{"-x", "--help"}, "! unknown option -x"},
        {{"--help", "-x"}, "help []"},
        {{"-s", "0", "--version"}, "! -s needs a core size of 1 .. 10000, not '0'"},
        {{"--version", "-s", "0", "--help"}, "version []"},
        {{"--bench", "--rank", "--help"}, "! --bench, --tournament and --rank exclude each other"},
    });
}

// Several cases name no files and still expect the message about the value, which shows that
// values are checked as they are read, before files are counted. The limits are tried one step
// outside: 10001 for -s, 9002 for -p, 4097 for -j, and 9223372036854775808, one more than a signed
// 64-bit number can hold, for -r.
TEST(ParseCommandLine, BadValues) {
    // The whole text must be the number, with one sign at most. The C function strtoull would skip
    // the blank of " 5" and turn "-1" into a huge unsigned value, so a parser built on it alone
    // would fail the --seed cases. A shard needs two such numbers around a single "/", with N at
    // least 1. K is not held below N at this stage. For -D=1 the value is "=1", which leaves no
    // name before the "=".
    Check({
        {{"-r", "-1", "a.red", "b.red"}, "! -r needs a number of battles of 0 or more, not '-1'"},
        {{"-r", "many"}, "! -r needs a number of battles of 0 or more, not 'many'"},
        {{"-r", "", "a.red", "b.red"}, "! -r needs a number of battles of 0 or more, not ''"},
        {{"-r", "5x"}, "! -r needs a number of battles of 0 or more, not '5x'"},
        {{"-r", "9223372036854775808"},
         "! -r needs a number of battles of 0 or more, not '9223372036854775808'"},
        {{"-s", "0"}, "! -s needs a core size of 1 .. 10000, not '0'"},
        {{"-s10001"}, "! -s needs a core size of 1 .. 10000, not '10001'"},
        {{"-c", "99999999999"}, "! -c needs a 32-bit number of cycles, not '99999999999'"},
        {{"-c", "-2147483649"}, "! -c needs a 32-bit number of cycles, not '-2147483649'"},
        {{"-p", "9002"}, "! -p needs a task limit of 0 .. 9001, not '9002'"},
        {{"-p", "-1"}, "! -p needs a task limit of 0 .. 9001, not '-1'"},
        {{"-F", "-3"}, "! -F needs a position of 0 .. 2147483647, not '-3'"},
        {{"-F", "2147483648"}, "! -F needs a position of 0 .. 2147483647, not '2147483648'"},
        {{"-j", "0"}, "! -j needs a thread count of 1 .. 4096, not '0'"},
        {{"-j4097"}, "! -j needs a thread count of 1 .. 4096, not '4097'"},
        {{"--seed", "-1"}, "! --seed needs a number of 0 .. 18446744073709551615, not '-1'"},
        {{"--seed=18446744073709551616"},
         "! --seed needs a number of 0 .. 18446744073709551615, not '18446744073709551616'"},
        {{"--seed", " 5"}, "! --seed needs a number of 0 .. 18446744073709551615, not ' 5'"},
        // Blanks, signs twice and a sign alone are no number, for every option alike.
        {{"-r", " 5"}, "! -r needs a number of battles of 0 or more, not ' 5'"},
        {{"-r", "5 "}, "! -r needs a number of battles of 0 or more, not '5 '"},
        {{"-r", "+"}, "! -r needs a number of battles of 0 or more, not '+'"},
        {{"-s", "+-80"}, "! -s needs a core size of 1 .. 10000, not '+-80'"},
        {{"-c", "- 7"}, "! -c needs a 32-bit number of cycles, not '- 7'"},
        {{"-j", "\t4"}, "! -j needs a thread count of 1 .. 4096, not '\t4'"},
        {{"-F", "\n3"}, "! -F needs a position of 0 .. 2147483647, not '\n3'"},
        {{"--seed="}, "! --seed needs a number of 0 .. 18446744073709551615, not ''"},
        {{"-D", "N", "a.red", "b.red"}, "! -D needs NAME=VALUE, not 'N'"},
        {{"-D=1", "a.red", "b.red"}, "! -D needs NAME=VALUE, not '=1'"},
        {{"--format", "xml"}, "! --format needs text, csv or json, not 'xml'"},
        {{"--format=CSV"}, "! --format needs text, csv or json, not 'CSV'"},
        {{"-o", ""}, "! -o needs a file name"},
        {{"--shard", "1"}, "! --shard needs K/N (K 0 or more, N 1 .. 2147483647), not '1'"},
        {{"--shard", "1/0"}, "! --shard needs K/N (K 0 or more, N 1 .. 2147483647), not '1/0'"},
        {{"--shard", "-1/2"}, "! --shard needs K/N (K 0 or more, N 1 .. 2147483647), not '-1/2'"},
        {{"--shard", "/2"}, "! --shard needs K/N (K 0 or more, N 1 .. 2147483647), not '/2'"},
        {{"--shard", "1/2147483648"},
         "! --shard needs K/N (K 0 or more, N 1 .. 2147483647), not '1/2147483648'"},
        {{"--shard=1/2/3"}, "! --shard needs K/N (K 0 or more, N 1 .. 2147483647), not '1/2/3'"},
        {{"--shard", " 0/ 3"}, "! --shard needs K/N (K 0 or more, N 1 .. 2147483647), not ' 0/ 3'"},
        {{"--shard", "0/3 "}, "! --shard needs K/N (K 0 or more, N 1 .. 2147483647), not '0/3 '"},
    });
}

// These checks come after the reading and have an order of their own. -A with -r 2 and two files
// reports the files, and only with one file the battle option. A pair run with both --format and
// -o names --format, and --rank with --format json and no file names the format.
TEST(ParseCommandLine, ChecksOfEachMode) {
    // What counts is that an option was given, not whether it changed anything: -A refuses
    // --format=text and --alternate, and --shard refuses --format text, although text is the usual
    // format. Left out, the format of a shard becomes csv. A benchmark needs two files, the
    // warrior and at least one opponent, while a tournament accepts a single name. Zero rounds are
    // allowed.
    Check({
        // A pair run.
        {{}, "! expected two warrior files, found 0"},
        {{"a.red"}, "! expected two warrior files, found 1"},
        {{"a.red", "b.red", "c.red"}, "! expected two warrior files, found 3"},
        {{"--self", "a.red", "b.red"}, "! --self needs --bench or --tournament"},
        {{"--format", "csv", "-o", "x", "a.red", "b.red"},
         "! --format needs --bench or --tournament"},
        {{"-o", "x", "--shard", "1/2", "a.red", "b.red"}, "! -o needs --bench or --tournament"},
        {{"--shard", "1/2", "a.red", "b.red"}, "! --shard needs --bench or --tournament"},
        // -A.
        {{"-A"}, "! -A needs one FILE.red, found 0 files"},
        {{"-A", "a.red", "b.red"}, "! -A needs one FILE.red, found 2 files"},
        {{"-A", "-r", "2", "a.red", "b.red"}, "! -A needs one FILE.red, found 2 files"},
        {{"a.red", "-A", "-r", "2"}, "! -A assembles a file and takes no battle options"},
        {{"-A", "-D", "N=1", "a.red"}, "assemble [a.red] D=N=1"},
        {{"-A", "--seed", "1", "a.red"}, "! -A assembles a file and takes no battle options"},
        {{"-A", "-o", "x", "a.red"}, "! -A assembles a file and takes no battle options"},
        {{"-A", "--tournament", "a.red"}, "! -A assembles a file and takes no battle options"},
        {{"-A", "--format=text", "a.red"}, "! -A assembles a file and takes no battle options"},
        {{"-A", "--alternate", "a.red"}, "! -A assembles a file and takes no battle options"},
        // Modes exclude each other.
        {{"--bench", "--tournament"}, "! --bench, --tournament and --rank exclude each other"},
        {{"--rank", "--bench"}, "! --bench, --tournament and --rank exclude each other"},
        {{"--tournament", "--rank", "a.csv"},
         "! --bench, --tournament and --rank exclude each other"},
        // --rank.
        {{"--rank"}, "! --rank needs one or more FILE.csv"},
        {{"--rank", "-r", "5", "a.csv"}, "! --rank reads results and takes no battle options"},
        {{"--rank", "-j", "2", "a.csv"}, "! --rank reads results and takes no battle options"},
        {{"--rank", "--seed", "2", "a.csv"}, "! --rank reads results and takes no battle options"},
        {{"--rank", "-D", "N=1", "a.csv"}, "! --rank reads results and takes no battle options"},
        {{"--rank", "--self", "a.csv"}, "! --rank reads results and takes no battle options"},
        {{"--rank", "--alternate", "a.csv"}, "! --rank reads results and takes no battle options"},
        {{"--rank", "--shard", "0/2", "a.csv"},
         "! --rank reads results and takes no battle options"},
        {{"--rank", "--format", "csv", "a.csv"}, "! --rank prints the ranking as text"},
        {{"--rank", "--format", "json"}, "! --rank prints the ranking as text"},
        // --bench and --tournament.
        {{"--tournament", "-D", "N=1", "w.red", "x.red"},
         "! -D applies to the warrior of --bench or to A of a pair run, not to a tournament"},
        {{"--bench", "-D", "N=1", "w.red", "x.red"}, "bench [w.red x.red] r=100 D=N=1"},
        {{"--bench", "--self", "w.red", "x.red"}, "! --self needs --tournament"},
        {{"--tournament", "--shard", "0/2", "--format", "json", "--seed", "1", "f"},
         "! --shard always writes csv rows"},
        {{"--tournament", "--format", "text", "--shard", "0/2", "--seed", "1", "f"},
         "! --shard always writes csv rows"},
        {{"--tournament", "--shard", "0/2", "f"},
         "! --shard needs --seed S, the same for every shard"},
        {{"--bench", "--shard", "1/3", "--seed", "4", "w.red", "f"},
         "bench [w.red f] r=100 seed=4 format=csv shard=1/3"},
        {{"--bench"}, "! --bench needs a warrior and one or more opponents, found 0 files"},
        {{"--bench", "w.red"},
         "! --bench needs a warrior and one or more opponents, found 1 files"},
        {{"--tournament"}, "! --tournament needs warriors"},
        {{"--tournament", "--self"}, "! --tournament needs warriors"},
        {{"--tournament", "-r", "0", "w.red"}, "tournament [w.red] r=0"},
    });
}

// A hill command needs no warriors, and files are accepted only together with --push. Options that
// would change how a single battle is set up, such as -F, --alternate and -D, are refused, while
// -s, -c, -p, -r and --dialect are taken and noted in "given=".
TEST(ParseCommandLine, TheHillAndItsOptions) {
    // --push is a plain flag and the warriors are ordinary files, which is why --replace may stand
    // between it and a.red. --remove does take a value, so imp.red is not among the files, and a
    // second --remove is an error where other options would let the last one win. --history may go
    // with --remove, but it refuses csv, which --push accepts.
    Check({
        {{"--hill", "h.db"}, "hill [] r=100 hill=h.db given="},
        {{"--hill=h.db", "-r", "5", "--size", "0", "--push", "a.red", "f"},
         "hill [a.red f] r=5 hill=h.db push size=0 given=r"},
        {{"--hill", "h", "-s", "800", "-c", "9", "-p", "8", "--dialect", "pmars", "--seed", "3"},
         "hill [] r=100 s=800 c=9 p=8 seed=3 hill=h given=scpd dialect=pmars run=800/8/9/100"},
        {{"--hill", "h", "--push", "--replace", "a.red", "-j", "2", "--format", "csv"},
         "hill [a.red] r=100 j=2 format=csv hill=h push replace given="},
        {{"--hill", "h", "--remove", "imp.red", "--history", "-o", "x"},
         "hill [] r=100 o=x hill=h history remove=imp.red given="},
        {{"--hill", "h", "--history", "--format", "json"},
         "hill [] r=100 format=json hill=h history given="},
        // The hill's options are taken in full only: the old prefixes keep their meaning.
        {{"--hil", "h"}, "! unknown option --hil"},
        {{"--pus", "a.red"}, "! unknown option --pus"},
        {{"--si", "3"}, "! unknown option --si"},
        // Mistakes.
        {{"--hill", ""}, "! --hill needs a file name"},
        {{"--hill"}, "! option --hill needs a value"},
        {{"--hill", "h", "--size", "-1"},
         "! --size needs a number of members of 0 (no limit) or more, not '-1'"},
        {{"--push", "a.red"}, "! --push needs --hill"},
        {{"--size", "3", "a.red", "b.red"}, "! --size needs --hill"},
        {{"--history", "--tournament", "a.red"}, "! --history needs --hill"},
        {{"--hill", "h", "a.red"}, "! --hill takes warriors after --push, found a.red"},
        {{"--hill", "h", "--push"}, "! --push needs warriors"},
        {{"--hill", "h", "--replace"}, "! --replace needs --push"},
        {{"--hill", "h", "--remove", "x", "--push", "a.red"},
         "! --remove and --push exclude each other"},
        {{"--hill", "h", "--remove", "x", "--remove", "y"},
         "! --remove takes one member at a time"},
        {{"--hill", "h", "--history", "--format", "csv"}, "! --history prints text or json"},
        {{"--hill", "h", "--bench", "a.red", "b.red"},
         "! --hill excludes --bench, --tournament and --rank"},
        {{"--rank", "--hill", "h"}, "! --hill excludes --bench, --tournament and --rank"},
        {{"--hill", "h", "-D", "N=1"}, "! -D is not for --hill"},
        {{"--hill", "h", "-F", "100"}, "! -F is not for --hill"},
        {{"--hill", "h", "--alternate"}, "! --alternate is not for --hill"},
        {{"--hill", "h", "--self"}, "! --self is not for --hill"},
        {{"--hill", "h", "--shard", "1/2"}, "! --shard is not for --hill"},
        {{"-A", "--hill", "h", "a.red"}, "! -A assembles a file and takes no battle options"},
    });
}

// --dialect for every mode that reads sources; the run values of the pmars dialect from -s, -p, -c
// and -r, and -s, -p, -c allowed with -A under it alone.
TEST(ParseCommandLine, TheDialectAndItsRunValues) {
    // The run values not given come out as 8000, 800 and 80000, and the rounds follow the mode: 1
    // for a pair run, 100 for a benchmark, and always 1 under -A. For -A the dialect also decides
    // which message is given: the one that lists the allowed options appears only with pmars, and
    // --dialect korvex -c 9 gets the general one. If --dialect is repeated the last one counts.
    Check({
        {{"--dialect", "korvex", "a.red", "b.red"}, "pair [a.red b.red]"},
        {{"--dialect", "pmars", "a.red", "b.red"},
         "pair [a.red b.red] dialect=pmars run=8000/800/80000/1"},
        {{"--dialect=pmars", "-s", "55", "-p", "8", "-c", "-3", "-r", "7", "a.red", "b.red"},
         "pair [a.red b.red] r=7 s=55 c=-3 p=8 dialect=pmars run=55/8/-3/7"},
        {{"--di", "pmars", "--dialect", "korvex", "a.red", "b.red"}, "pair [a.red b.red]"},
        {{"--bench", "--dialect", "pmars", "w.red", "x.red"},
         "bench [w.red x.red] r=100 dialect=pmars run=8000/800/80000/100"},
        {{"--tournament", "--dialect", "pmars", "-r", "9223372036854775807", "w.red"},
         "tournament [w.red] r=9223372036854775807 dialect=pmars run=8000/800/80000/2147483647"},
        {{"--tournament", "--dialect", "pmars", "-r", "0", "w.red"},
         "tournament [w.red] r=0 dialect=pmars run=8000/800/80000/0"},
        // -A: rounds are 1; -s, -p and -c only with the pmars dialect, nothing else of a battle.
        {{"-A", "--dialect", "pmars", "a.red"},
         "assemble [a.red] dialect=pmars run=8000/800/80000/1"},
        {{"-A", "--dialect", "pmars", "-s", "100", "-p", "3", "-c", "9", "a.red"},
         "assemble [a.red] s=100 c=9 p=3 dialect=pmars run=100/3/9/1"},
        {{"-A", "--dialect", "korvex", "a.red"}, "assemble [a.red]"},
        {{"-A", "-s", "100", "a.red"}, "! -A assembles a file and takes no battle options"},
        {{"-A", "--dialect", "korvex", "-c", "9", "a.red"},
         "! -A assembles a file and takes no battle options"},
        {{"-A", "--dialect", "pmars", "-r", "2", "a.red"},
         "! -A takes no battle options but -D, -s, -p and -c (with --dialect pmars)"},
        {{"-A", "--dialect", "pmars", "-D", "N=1", "a.red"},
         "assemble [a.red] D=N=1 dialect=pmars run=8000/800/80000/1"},
        {{"-A", "--dialect", "pmars", "--format", "csv", "a.red"},
         "! -A takes no battle options but -D, -s, -p and -c (with --dialect pmars)"},
        {{"-A", "--dialect", "pmars", "-s", "0", "a.red"},
         "! -s needs a core size of 1 .. 10000, not '0'"},
        // A word that is no dialect, and --rank, which reads no sources.
        {{"--dialect", "PMARS", "a.red", "b.red"},
         "! --dialect needs korvex or pmars, not 'PMARS'"},
        {{"--dialect", "", "a.red", "b.red"}, "! --dialect needs korvex or pmars, not ''"},
        {{"--dialect=88", "-A", "a.red"}, "! --dialect needs korvex or pmars, not '88'"},
        {{"a.red", "b.red", "--dialect"}, "! option --dialect needs a value"},
        {{"--rank", "--dialect", "pmars", "a.csv"},
         "! --rank reads results and takes no battle options"},
        {{"--rank", "--dialect", "korvex", "a.csv"},
         "! --rank reads results and takes no battle options"},
        {{"--rank", "-s", "100", "a.csv"}, "! --rank reads results and takes no battle options"},
    });
}

// With POSIXLY_CORRECT the first file ends the options; the rest are files, "--" among them.
// A define may not take a word the dialect reads as an opcode or directive, in any case; the
// pmars dialect has more of them. The check waits for every option, --dialect after -D included.
TEST(ParseCommandLine, DefinesOfReservedWords) {
    // The message repeats the word as typed, as in "spl" or "End", though the comparison ignores
    // case. Only whole words are reserved: DATA and ends pass, although DAT and END do not. An
    // empty name, as in =5, fails earlier as a bad value. FOR=1 is accepted or refused depending
    // on a --dialect that may come after it, so checking each -D as it is read would give the
    // wrong answer.
    Check({
        {{"-D", "DAT=1", "a.red", "b.red"}, "! -D DAT=1: DAT is an opcode and cannot be defined"},
        {{"-D", "spl=1", "a.red", "b.red"}, "! -D spl=1: spl is an opcode and cannot be defined"},
        {{"-D", "EQU=1", "a.red", "b.red"}, "! -D EQU=1: EQU is a directive and cannot be defined"},
        {{"-A", "-D", "End=0", "a.red"}, "! -D End=0: End is a directive and cannot be defined"},
        {{"--bench", "-D", "jmz=2", "w.red", "x.red"},
         "! -D jmz=2: jmz is an opcode and cannot be defined"},
        {{"-D", "=5", "a.red", "b.red"}, "! -D needs NAME=VALUE, not '=5'"},
        // Words of the pmars dialect only are names to korvex's own.
        {{"-D", "FOR=1", "-D", "mul=2", "-D", "ORG=3", "a.red", "b.red"},
         "pair [a.red b.red] D=FOR=1 D=mul=2 D=ORG=3"},
        {{"-D", "FOR=1", "--dialect", "pmars", "a.red", "b.red"},
         "! -D FOR=1: FOR is a directive and cannot be defined"},
        {{"-D", "rof=1", "--dialect", "pmars", "a.red", "b.red"},
         "! -D rof=1: rof is a directive and cannot be defined"},
        {{"-D", "ORG=1", "--dialect", "pmars", "a.red", "b.red"},
         "! -D ORG=1: ORG is a directive and cannot be defined"},
        {{"-A", "--dialect", "pmars", "-D", "PIN=1", "a.red"},
         "! -D PIN=1: PIN is a directive and cannot be defined"},
        {{"-D", "mul=2", "--dialect", "pmars", "a.red", "b.red"},
         "! -D mul=2: mul is an opcode and cannot be defined"},
        {{"-D", "STP=2", "--dialect", "pmars", "a.red", "b.red"},
         "! -D STP=2: STP is an opcode and cannot be defined"},
        // Longer words and other names are names.
        {{"-D", "DATA=1", "-D", "ends=2", "--dialect", "pmars", "a.red", "b.red"},
         "pair [a.red b.red] D=DATA=1 D=ends=2 dialect=pmars run=8000/800/80000/1"},
    });
}

// The same words can mean something else here than under the default order. a.red b.red -r 3 is
// four files and an error, where Permuted reads two files and three rounds, and a.red -A is a pair
// run whose second file is named "-A".
TEST(ParseCommandLine, InOrderTheFirstFileEndsTheOptions) {
    // A "--" is dropped only while options are still being read: after -r 3 it lets -a.red be a
    // file, but after a.red it is counted as a file itself. In -r5 -xA no file has come yet, so
    // -xA is still read as options and refused.
    Check(
        {
            {{"-r", "3", "a.red", "b.red"}, "pair [a.red b.red] r=3"},
            {{"a.red", "b.red", "-r", "3"}, "! expected two warrior files, found 4"},
            {{"a.red", "--", "b.red"}, "! expected two warrior files, found 3"},
            {{"-r", "3", "--", "-a.red", "b.red"}, "pair [-a.red b.red] r=3"},
            {{"a.red", "-A"}, "pair [a.red -A]"},
            {{"-r5", "-xA"}, "! unknown option -xA"},
        },
        ArgumentOrder::InOrder);
}

}  // namespace
