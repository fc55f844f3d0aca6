/*
 * Passes every argument except the program name to the command-line runner and returns its result.
 */
#include "cli/Cli.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Skips argv[0] only when argc is positive, so an empty argv yields an empty list.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return zelton::cli::Run(arguments, std::cout, std::cerr);
}
