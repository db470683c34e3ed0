#include "sim/assemble_image.h"

namespace sim {

WarriorBuild AssembleImage(const assembler::AssemblyInput& input) {
    WarriorBuild build;
    build.assembly = assembler::Assemble(input);
    if (!build.assembly.ok) return build;
    // Through the assembled file's text, so that the image is exactly what a battle of the file
    // would load (its reader sees a lone CR in a source line as a line end, for one).
    build.ok =
        ReadWarriorText(assembler::RecordText(build.assembly),
                        assembler::AssembledName(input.sourceName), build.image, build.error);
    return build;
}

assembler::AssemblyInput SourceInput(const std::string& path, const SourceReading& reading) {
    assembler::AssemblyInput input;
    input.sourceName = path;
    input.dialect = reading.dialect;
    input.run = reading.run;
    return input;
}

namespace {

// The file's warrior, from its bytes when `text` holds them, else read from the file.
WarriorBuild Load(const std::string& path, const std::string* text,
                  const std::vector<assembler::Define>& defines, const SourceReading& reading) {
    if (path.ends_with(".rec")) {
        WarriorBuild build;
        build.ok = text != nullptr ? ReadWarriorText(*text, path, build.image, build.error)
                                   : ReadWarriorFile(path, build.image, build.error);
        return build;
    }
    assembler::AssemblyInput input = SourceInput(path, reading);
    input.defines = defines;
    input.sourceText = text;
    return AssembleImage(input);
}

}  // namespace

WarriorBuild LoadWarrior(const std::string& path, const std::vector<assembler::Define>& defines,
                         const SourceReading& reading) {
    return Load(path, nullptr, defines, reading);
}

WarriorBuild LoadWarriorText(const std::string& path, const std::string& text,
                             const std::vector<assembler::Define>& defines,
                             const SourceReading& reading) {
    return Load(path, &text, defines, reading);
}

}  // namespace sim
