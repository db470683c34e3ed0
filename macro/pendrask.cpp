#include "macro/pendrask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "korvex_version.h"
#include "macro/expand.h"
#include "macro/output_file.h"
#include "macro/runtime_error.h"

namespace macro {

namespace {

std::string inputName;

void PrintUsage() {
    std::fputs(
        "Redcode macroprocessor: copies a warrior source, repeating its for ... rof blocks\n"
        "Usage:\n"
        "pendrask infile.ext [ outfile.ext ] \n"
        "\n"
        "You can use the following macro :\n"
        "         for 3         ;the compile variable \"for\" goes from 1 to 3\n"
        "LABELfor dat #for*2-1  ;\"for\" will be substituted by the actual value\n"
        "         rof           ;end of for\n",
        stdout);
}

void ReportError(const std::string& message) {
    std::printf("******* Pendrask error *******\n\n%s\n", message.c_str());
}

void InputReadFailed(int errorNumber) {
    FileError(errorNumber, FileAction::Read, inputName);
}

// The input, open for reading; -1 when it cannot be read as a file.
int OpenInput(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 && (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode))) {
        close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace

int RunPendrask(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        PrintUsage();
        return NoArgument;
    }
    // Only a lone argument is an option: "pendrask -h out.red" still reads the file "-h", and a
    // lone file of such a name is reached as ./-h.
    if (argc == 2) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            PrintUsage();
            return Success;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::puts("pendrask " KORVEX_VERSION);
            return Success;
        }
    }
    inputName = argv[1];
    LineReader in;
    in.fd = OpenInput(inputName);
    in.onReadError = InputReadFailed;
    if (in.fd < 0) {
        ReportError("File does not exist");
        return InputNotOpened;
    }
    std::string outputName = argc == 3 ? argv[2] : DefaultOutputName(inputName);
    if (IsInputFile(outputName, inputName, in.fd)) {
        ReportError("The output file \"" + outputName + "\" would overwrite the input file");
        return OutputIsInput;
    }
    LineWriter out;
    CreateOutput(outputName, out);
    std::string badLine;
    bool expanded = ExpandLines(in, out, badLine);
    close(in.fd);
    // After a bad count the output keeps what was written before that line.
    CloseOutput(out);
    if (!expanded) {
        ReportError("Bad \"for\" parameter\n\"" + badLine + "\"");
        return BadCount;
    }
    return Success;
}

}  // namespace macro
