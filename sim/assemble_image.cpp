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

WarriorBuild LoadWarrior(const std::string& path, const std::vector<assembler::Define>& defines,
                         const SourceReading& reading) {
    if (path.ends_with(".rec")) {
        WarriorBuild build;
        build.ok = ReadWarriorFile(path, build.image, build.error);
        return build;
    }
    assembler::AssemblyInput input = SourceInput(path, reading);
    input.defines = defines;
    return AssembleImage(input);
}

}  // namespace sim
