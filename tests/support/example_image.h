#pragma once
// An example warrior assembled into its image, for the tests of the libraries that run battles
// (they link the engine's loader; the shared test helpers do not).
#include <gtest/gtest.h>

#include <string>

#include "sim/assemble_image.h"
#include "tests/support/run_program.h"

namespace testsupport {

// The image of the example warrior `name` ("imp.red"); a warrior that does not assemble fails the
// test, saying why.
inline sim::WarriorImage ExampleImage(const std::string& name) {
    const std::string source = ExamplePath(name);
    sim::WarriorBuild build = sim::LoadWarrior(source);
    EXPECT_TRUE(build.ok) << source << ": " << build.assembly.failure.reason << build.error;
    return build.image;
}

}  // namespace testsupport
