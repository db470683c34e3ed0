/*
 * Hands the arguments and both standard streams to RunQuilla, whose result becomes the exit
 * status.
 */
#include <iostream>

#include "steps/quilla.h"

int main(int argc, char** argv) {
    return steps::RunQuilla(argc, argv, std::cout, std::cerr);
}
