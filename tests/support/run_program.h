#pragma once
// Runs a program of the suite as a child process, for the end-to-end tests.
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct ProgramResult {
    int exitCode = -1;   // exit status, or 128 + signal number when the child was killed
    std::string out;     // everything written to standard output
    std::string err;     // everything written to standard error
};

// Starts `program` with `args` in the folder `workDir` (empty: the current one), feeds it `input`
// on standard input, and waits for it. `env` entries ("NAME=value") are added to the environment,
// replacing inherited ones of the same name.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir = "", const std::string& input = "",
                         const std::vector<std::string>& env = {});

// The path of this build's program `name`: "korvex", "pendrask" or "quilla".
std::string ProgramPath(std::string_view name);

// The path of the example warrior `name` ("imp.red") in the source tree's examples folder.
std::string ExamplePath(std::string_view name);

// A fresh empty folder under the system's temporary folder, removed by the destructor.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string File(const std::string& name) const { return path + "/" + name; }
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace testsupport
